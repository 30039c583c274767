// The background runner: work on its own thread, callbacks on the main thread in one of three
// orders, failures that never escape the thread, and Terminate that reaches only a live thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/Async.Task.h"
#include "platform/rtl/Exceptions.h"

using namespace std::chrono_literals;

namespace {

// Generous bound so a broken runner fails the test instead of hanging it; never a measure of speed.
constexpr auto kLimit = 30s;

class MarkedError : public std::runtime_error {
public:
    MarkedError() : std::runtime_error("marked failure") {}
};

class AsyncTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::TMainThread::SetCurrentAsMain();
        rtl::TMainThread::ProcessPending();
        rtl::TMainThread::SetExceptionHandler([this](std::exception_ptr) { ++escaped; });
    }
    void TearDown() override { rtl::TMainThread::SetExceptionHandler(nullptr); }

    // Drives the main thread until `done` holds; false when the bound ran out.
    static bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + kLimit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            rtl::TMainThread::WaitAndProcess(5ms);
        }
        return true;
    }

    // A work procedure whose captured token dies with the thread that runs it: the thread frees
    // the procedures only when it frees itself.
    TProc Work(std::function<void()> body) {
        auto token = std::make_shared<int>(0);
        threadAlive = token;
        return [token, body = std::move(body)] { body(); };
    }
    bool ThreadGone() const { return threadAlive.expired(); }

    // Callbacks that record where they ran.
    TProc Record(const std::string& name) {
        return [this, name] {
            events.push_back(name);
            onMain.push_back(rtl::TMainThread::IsMainThread());
        };
    }
    TErrorProc RecordError() {
        return [this](const std::exception& e) {
            events.push_back(std::string("error:") + e.what());
            onMain.push_back(rtl::TMainThread::IsMainThread());
        };
    }

    std::vector<std::string> events;
    std::vector<bool> onMain;
    std::weak_ptr<int> threadAlive;
    int escaped = 0;
};

TEST_F(AsyncTaskTest, SuccessThenCompletionOnTheMainThread) {
    auto task = TAsyncTask::Create();
    std::atomic<bool> workOnMain{true};
    task->Run(Work([&] { workOnMain = rtl::TMainThread::IsMainThread(); }), Record("success"), RecordError(),
              Record("complete"));
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    EXPECT_FALSE(workOnMain);
    EXPECT_EQ(events, (std::vector<std::string>{"success", "complete"}));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
    EXPECT_EQ(escaped, 0);
}

TEST_F(AsyncTaskTest, FailureGoesToTheErrorCallbackThenCompletion) {
    auto task = TAsyncTask::Create();
    bool sameObject = false;
    task->Run(Work([] { throw MarkedError(); }), Record("success"),
              [&](const std::exception& e) {
                  sameObject = dynamic_cast<const MarkedError*>(&e) != nullptr;
                  events.push_back(std::string("error:") + e.what());
              },
              Record("complete"));
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    EXPECT_TRUE(sameObject);
    EXPECT_EQ(events, (std::vector<std::string>{"error:marked failure", "complete"}));
}

TEST_F(AsyncTaskTest, AbortRunsOnlyTheCompletion) {
    auto task = TAsyncTask::Create();
    task->Run(Work([] { throw rtl::EAbort(); }), Record("success"), RecordError(), Record("complete"));
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"complete"}));
}

TEST_F(AsyncTaskTest, WithoutCallbacksOnlyTheWorkRuns) {
    auto task = TAsyncTask::Create();
    std::atomic<bool> ran{false};
    task->Run(Work([&] { ran = true; }));
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(rtl::TMainThread::ProcessPending(), 0);
}

TEST_F(AsyncTaskTest, RaisingSuccessCallbackIsReportedAsAFailure) {
    auto task = TAsyncTask::Create();
    task->Run(Work([] {}), [] { throw std::runtime_error("from success"); }, RecordError(), Record("complete"));
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"error:from success", "complete"}));
    EXPECT_EQ(escaped, 0);
}

TEST_F(AsyncTaskTest, AbortFromTheSuccessCallbackSkipsTheErrorCallback) {
    auto task = TAsyncTask::Create();
    task->Run(Work([] {}), [] { throw rtl::EAbort(); }, RecordError(), Record("complete"));
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"complete"}));
}

TEST_F(AsyncTaskTest, RaisingErrorCallbackEndsTheThreadWithoutCompletion) {
    auto task = TAsyncTask::Create();
    task->Run(Work([] { throw MarkedError(); }), Record("success"),
              [&](const std::exception& e) {
                  events.push_back(std::string("error:") + e.what());
                  throw std::runtime_error("from error callback");
              },
              Record("complete"));
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    rtl::TMainThread::ProcessPending();
    EXPECT_EQ(events, (std::vector<std::string>{"error:marked failure"}));
    EXPECT_EQ(escaped, 0);
}

TEST_F(AsyncTaskTest, RaisingCompletionCallbackEndsTheThread) {
    auto task = TAsyncTask::Create();
    task->Run(Work([] {}), Record("success"), RecordError(), [] { throw std::runtime_error("from completion"); });
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"success"}));
    EXPECT_EQ(escaped, 0);
}

TEST_F(AsyncTaskTest, EmptyWorkIsReportedAsAFailure) {
    auto task = TAsyncTask::Create();
    task->Run(TProc{}, Record("success"),
              [&](const std::exception& e) {
                  events.push_back(dynamic_cast<const std::bad_function_call*>(&e) ? "bad call" : e.what());
              },
              Record("complete"));
    ASSERT_TRUE(PumpUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"bad call", "complete"}));
}

TEST_F(AsyncTaskTest, ForeignThrownValueIsReportedAsAnUnknownException) {
    auto task = TAsyncTask::Create();
    task->Run(Work([] { throw 42; }), Record("success"), RecordError(), Record("complete"));
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"error:Unknown exception", "complete"}));
}

TEST_F(AsyncTaskTest, WorkGoesOnWhenTheLastReferenceIsDropped) {
    auto task = TAsyncTask::Create();
    task->Run(Work([] {}), Record("success"), RecordError(), Record("complete"));
    task.reset();
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"success", "complete"}));
}

// Spins on the worker until `flag` is set; false when the bound ran out.
bool SpinUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST_F(AsyncTaskTest, TerminateReachesOnlyTheLatestRun) {
    auto task = TAsyncTask::Create();
    std::atomic<bool> firstStarted{false}, secondStarted{false}, releaseFirst{false};
    std::atomic<int> firstSawStop{-1}, secondSawStop{-1};

    task->Run([&] {
        firstStarted = true;
        SpinUntil([&] { return releaseFirst.load(); });
        firstSawStop = rtl::TThread::CurrentThread()->Terminated() ? 1 : 0;
    });
    task->Run(Work([&] {
        secondStarted = true;
        bool stopped = SpinUntil([] { return rtl::TThread::CurrentThread()->Terminated(); });
        secondSawStop = stopped ? 1 : 0;
    }));

    ASSERT_TRUE(SpinUntil([&] { return firstStarted && secondStarted; }));
    task->Terminate();
    ASSERT_TRUE(SpinUntil([&] { return secondSawStop != -1; }));
    releaseFirst = true;
    ASSERT_TRUE(SpinUntil([&] { return firstSawStop != -1; }));
    EXPECT_EQ(secondSawStop, 1);
    EXPECT_EQ(firstSawStop, 0);
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
}

TEST_F(AsyncTaskTest, TerminateBeforeAnyRunDoesNothing) {
    auto task = TAsyncTask::Create();
    task->Terminate();
    task->Terminate();
    EXPECT_EQ(rtl::TMainThread::ProcessPending(), 0);
}

TEST_F(AsyncTaskTest, TerminateAfterTheThreadHasEndedDoesNothing) {
    auto task = TAsyncTask::Create();
    task->Run(Work([] {}), {}, {}, Record("complete"));
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    // The thread object is gone; reaching it now would be a use after free.
    task->Terminate();
    EXPECT_EQ(events, (std::vector<std::string>{"complete"}));
}

TEST_F(AsyncTaskTest, TaskRunsAgainAfterAnEarlierWorkHasEnded) {
    auto task = TAsyncTask::Create();
    task->Run(Work([] {}), Record("first"));
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    task->Run(Work([] {}), Record("second"));
    ASSERT_TRUE(PumpUntil([&] { return ThreadGone(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
