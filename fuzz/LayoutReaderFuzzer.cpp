// The stored-layout reader with every class a layout may name (the data-access components and
// the controls), read into the roots the program reads them into: the data module (from its
// resource, as its constructor does) and each screen with its published handlers. Any text
// either builds a tree that lays out, or fails with the runtime library's exception; nothing
// leaks or outlives its root.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/Unit2_DT.h"
#include "platform/dac/Dac.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Resources.h"
#include "platform/ui/UI.h"
#include "screens/Frame.Cards.Wizard.Basic.h"
#include "screens/Unit1.h"
#include "screens/Unit3.h"
#include "screens/Unit4.h"
#include "screens/Unit5.h"
#include "screens/Unit6.h"
#include "screens/Unit7.h"
#include "screens/Unit8.h"

namespace {

// A form whose handlers bind to the names below with their signatures, for layouts of no class
// the program knows.
class TFuzzForm : public ui::TfgForm {
public:
    explicit TFuzzForm(rtl::TComponent* AOwner) : ui::TfgForm(AOwner) {
        Methods().Add<void(rtl::TComponent*)>("Notify", [](rtl::TComponent*) {});
        Methods().Add<int(rtl::TComponent*)>("GetItemCount", [](rtl::TComponent*) { return 3; });
        Methods().Add<std::string(rtl::TComponent*, int)>("GetItemStyle",
                                                          [](rtl::TComponent*, int) { return std::string("default"); });
        Methods().Add<void(rtl::TComponent*, int, const std::string&, ui::TfgItemWrapper*)>(
            "BindItem", [](rtl::TComponent*, int, const std::string&, ui::TfgItemWrapper*) {});
        Methods().Add<void(rtl::TComponent*, int)>("TapItem", [](rtl::TComponent*, int) {});
        Methods().Add<void(rtl::TComponent*, dac::TDAParams&, dac::TDAValue&)>(
            "Execute", [](rtl::TComponent*, dac::TDAParams&, dac::TDAValue&) {});
    }
    std::string ClassName() const override { return "TFuzzForm"; }
};

template <class T>
std::unique_ptr<ui::TfgForm> Make() {
    return std::make_unique<T>(nullptr);
}

const std::map<std::string, std::function<std::unique_ptr<ui::TfgForm>()>, std::less<>>& Screens() {
    static const std::map<std::string, std::function<std::unique_ptr<ui::TfgForm>()>, std::less<>> screens = {
        {"TForm1", Make<TForm1>}, {"TForm3", Make<TForm3>}, {"TForm4", Make<TForm4>},
        {"TForm5", Make<TForm5>}, {"TForm6", Make<TForm6>}, {"TForm7", Make<TForm7>},
        {"TForm8", Make<TForm8>}, {"TFrameCardWizardBasic", Make<TFrameCardWizardBasic>},
    };
    return screens;
}

struct Setup {
    Setup() {
        app = std::make_unique<ui::TfgApplication>();
        app->Initialize();
        dac::RegisterClasses();
    }
    std::unique_ptr<ui::TfgApplication> app;
};

// The class the layout names for its root, if it names one.
std::string RootClass(std::string_view text) {
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return {};
    const auto it = doc.find("class");
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void ReadDataModule(std::string_view text) {
    rtl::Resources::Install("TDataModule2", std::vector<unsigned char>(text.begin(), text.end()));
    try {
        TDataModule2 module(nullptr);
    } catch (const rtl::Exception&) {
    }
}

void ReadForm(std::unique_ptr<ui::TfgForm> form, std::string_view text) {
    try {
        rtl::TLayoutReader::ReadRoot(*form, text);
    } catch (const rtl::Exception&) {
        return;  // a clear failure is the expected end of a bad layout
    }
    form->Layout();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string root = RootClass(text);
    if (root == "TDataModule2") {
        ReadDataModule(text);
    } else if (auto it = Screens().find(root); it != Screens().end()) {
        ReadForm(it->second(), text);
    } else {
        ReadForm(std::make_unique<TFuzzForm>(nullptr), text);
    }
    return 0;
}
