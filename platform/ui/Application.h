#pragma once
// The application object: creates the forms, owns them, runs the main loop through a backend and
// keeps the stack of shown forms.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Form.h"
#include "platform/ui/Types.h"

namespace ui {

class THeadlessBackend;

class TfgApplication : public rtl::TComponent {
public:
    // Without a backend the application runs headless (THeadlessBackend). Only one application
    // object exists at a time; the global `Application` points at it.
    explicit TfgApplication(std::unique_ptr<TBackend> backend = nullptr);
    ~TfgApplication() override;
    std::string ClassName() const override { return "TfgApplication"; }

    // Makes the calling thread the main thread, registers the control classes, reads the asset
    // catalogue (throws EAssetCatalogError naming the fault when it does not parse) and routes
    // failures of queued procedures to the application-level handler.
    void Initialize();

    // Before launching has finished: records T and its variable. When launching finishes the
    // recorded ones are created in order, each completely (stored layout, create handler, shown
    // if no form is shown) before the next. Afterwards: creates at once. The variable is set
    // before the create handler runs. T is a TfgForm or any other component (its constructor
    // T(rtl::TComponent* AOwner) does all of its creation); the application owns it.
    template <class T>
    void CreateForm(T*& reference) {
        static_assert(std::is_base_of_v<rtl::TComponent, T>, "CreateForm makes components");
        T** slot = &reference;
        CreateOrRecord([this, slot]() -> rtl::TComponent* {
            T* created = new T(this);
            *slot = created;
            return created;
        }, [slot]() { *slot = nullptr; });
    }

    // The main loop of the backend; returns when the application is terminated.
    void Run();
    void Terminate();
    // Opens `url` in the system browser.
    void OpenURL(const std::string& url);

    // ---- the backend's and the tests' side
    // Creates the recorded forms (once); the backend's loop calls it when it has started.
    // The first recorded one that fails ends the launch and terminates the application.
    void FinishLaunching();
    bool Launched() const { return launched_; }
    // Whether a recorded form or module could not be made at launch.
    bool LaunchFailed() const { return launchFailed_; }
    // Runs what is queued for the main thread, then lays out; returns how many procedures ran.
    int ProcessMainThreadQueue();
    // Headless loop steps: ProcessEvents drains the queue until it is empty (a bounded number of
    // rounds); ProcessUntil waits for posted work until `condition` holds or `timeout` passes,
    // and returns whether it holds.
    int ProcessEvents();
    bool ProcessUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Lays out every form and tells the backend (the commit after each outermost event).
    void Commit();

    TBackend& Backend() { return *backend_; }
    // The backend as the headless one, nullptr under another backend.
    THeadlessBackend* Headless();

    // Window size in points (375 x 667 unless the user resizes); a change lays every form out.
    TSizeF WindowSize() const { return windowSize_; }
    void SetWindowSize(float width, float height);

    // Forms created so far, in order of creation; shown forms from the bottom to the top.
    std::vector<TfgForm*> Forms() const;
    const std::vector<TfgForm*>& ShownForms() const { return shown_; }
    TfgForm* TopForm() const { return shown_.empty() ? nullptr : shown_.back(); }

private:
    friend class TfgForm;
    void CreateOrRecord(std::function<rtl::TComponent*()> make, std::function<void()> forget);
    void CreateNow(const std::function<rtl::TComponent*()>& make, const std::function<void()>& forget);
    void FormShown(TfgForm& form);
    void FormHidden(TfgForm& form);
    void FormGone(TfgForm& form);

    std::unique_ptr<TBackend> backend_;
    std::vector<std::pair<std::function<rtl::TComponent*()>, std::function<void()>>> recorded_;
    std::vector<TfgForm*> shown_;
    bool launched_ = false;
    bool launchFailed_ = false;
    bool initialized_ = false;
    bool committing_ = false;
    TSizeF windowSize_{375, 667};
};

// The running application object; nullptr while there is none.
extern TfgApplication* Application;

}  // namespace ui
