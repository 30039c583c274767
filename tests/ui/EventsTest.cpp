#include <gtest/gtest.h>

#include <stdexcept>

#include "SampleForm.h"
#include "UiFixture.h"
#include "platform/rtl/Threads.h"

namespace uitest {
namespace {

class EventsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        app->CreateForm(form);
        app->FinishLaunching();
    }
    TSampleForm* form = nullptr;
};

TEST_F(EventsTest, ExceptionInAHandlerIsLoggedAndDispatchGoesOn) {
    int taps = 0;
    form->fgButton2->OnTap = [&](rtl::TComponent*) {
        ++taps;
        throw rtl::EFileError("Cannot create file 'key1.txt': Permission denied");
    };
    testing::internal::CaptureStderr();
    EXPECT_TRUE(form->fgButton2->PerformTap());
    EXPECT_TRUE(form->fgButton2->PerformTap());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(taps, 2);
    EXPECT_NE(log.find("Cannot create file 'key1.txt'"), std::string::npos) << log;
    EXPECT_NE(log.find("fgButton2.OnTap"), std::string::npos) << log;
    // The screen still answers.
    ASSERT_TRUE(form->fgNavigationBar1->PerformActionButtonTap(0));
    EXPECT_EQ(form->log.back(), "add");
}

TEST_F(EventsTest, ExceptionInAQueuedProcedureIsLoggedAndTheQueueGoesOn) {
    bool later = false;
    rtl::TMainThread::Post([] { throw std::runtime_error("worker result broken"); });
    rtl::TMainThread::Post([&] { later = true; });
    testing::internal::CaptureStderr();
    app->ProcessEvents();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(later);
    EXPECT_NE(log.find("worker result broken"), std::string::npos) << log;
}

TEST_F(EventsTest, AbortEndsAHandlerQuietly) {
    form->fgButton2->OnTap = [](rtl::TComponent*) { throw rtl::EAbort(); };
    testing::internal::CaptureStderr();
    form->fgButton2->PerformTap();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(EventsTest, FailingShowHandlerLeavesTheFormShownAndTheCallerGoesOn) {
    TSampleForm* second = nullptr;
    app->CreateForm(second);
    second->OnShow = [](rtl::TComponent*) { throw std::runtime_error("query failed"); };
    bool after = false;
    form->fgButton2->OnTap = [&](rtl::TComponent*) {
        second->Show();
        after = true;
    };
    testing::internal::CaptureStderr();
    form->fgButton2->PerformTap();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(second->IsShown());
    EXPECT_TRUE(after);
    EXPECT_NE(log.find("query failed"), std::string::npos) << log;
}

// A worker that hands its result to the main thread, as the check's worker does.
class TReportWorker : public rtl::TThread {
public:
    explicit TReportWorker(ui::TfgWebBrowser& view) : rtl::TThread(true), view_(view) {}

protected:
    void Execute() override {
        std::string report = "<p>report</p>";
        ui::TfgWebBrowser* view = &view_;
        Queue(this, [view, report] { view->LoadHTML(report, ""); });
    }

private:
    ui::TfgWebBrowser& view_;
};

TEST_F(EventsTest, WorkerResultsArriveThroughTheQueue) {
    TReportWorker worker(*form->fgWebBrowser1);
    worker.Start();
    EXPECT_TRUE(app->ProcessUntil([this] { return form->fgWebBrowser1->HTML() == "<p>report</p>"; }));
    worker.WaitFor();
}

}  // namespace
}  // namespace uitest
