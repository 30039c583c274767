#pragma once
// A small runner for one piece of work on a thread of its own, with optional callbacks that run
// on the main thread: on success, on failure, and at the end in either case.
//
//   std::shared_ptr<IAsyncTask> task = TAsyncTask::Create();
//   task->Run([] { /* work */ }, [] { /* success */ },
//             [](const std::exception& e) { /* failure */ }, [] { /* end */ });
//
// The callbacks come in one of three orders: success then completion; error then completion;
// completion alone when the work raised rtl::EAbort. The worker waits for each callback.
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/rtl/Threads.h"

using TProc = rtl::TProc;
// Receives the exception that ended the work. The object belongs to the worker's handling and
// is gone once the callback returns: copy what is needed, never keep the reference.
using TErrorProc = std::function<void(const std::exception&)>;

class IAsyncTask {
public:
    virtual ~IAsyncTask() = default;
    // Starts `ATask` on a new thread and returns at once. `ATask` is required; the callbacks may
    // be empty.
    virtual void Run(TProc ATask, TProc AOnSuccess = {}, TErrorProc AOnError = {}, TProc AOnComplete = {}) = 0;
    // Asks the thread of the latest Run to stop, if it is still running; otherwise does nothing.
    virtual void Terminate() = 0;
};

class TAsyncThread;

// What a task knows of the thread of its latest Run. The thread frees itself, so the task never
// holds it directly: the thread clears this link as the last step of its body, under the lock
// that Terminate takes, and from then on Terminate finds nothing to reach.
class TAsyncThreadLink {
public:
    void Attach(TAsyncThread* thread);
    void Detach();
    // Sets the stop request of the linked thread; false when the thread has ended.
    bool Terminate();
    bool Running();

private:
    std::mutex lock_;
    TAsyncThread* thread_ = nullptr;
};

class TAsyncThread : public rtl::TThread {
public:
    // Created suspended; `link` (a new one when empty) learns when the body ends.
    explicit TAsyncThread(std::shared_ptr<TAsyncThreadLink> link);
    ~TAsyncThread() override;

    // Stores the work and the callbacks, marks the thread to free itself and starts it.
    void Run(TProc ATask, TProc AOnSuccess, TErrorProc AOnError, TProc AOnComplete);

protected:
    void Execute() override;

private:
    void Body();
    void DoHandleSuccess();
    void DoHandleException(const std::exception& E);
    void DoHandleCompleted();
    void CallOnSuccess();
    void CallOnError();
    void CallOnComplete();

    TProc FTask;
    TProc FOnSuccess;
    TProc FOnComplete;
    TErrorProc FOnError;
    // The exception being reported; set only while a failure is handled.
    const std::exception* FException = nullptr;

    std::shared_ptr<TAsyncThreadLink> link_;
};

class TAsyncTask : public IAsyncTask {
public:
    static std::shared_ptr<IAsyncTask> Create();

    void Run(TProc ATask, TProc AOnSuccess = {}, TErrorProc AOnError = {}, TProc AOnComplete = {}) override;
    void Terminate() override;

private:
    // The thread of the latest Run; empty before the first. A thread of an earlier Run goes on
    // by itself and is no longer reached from here.
    std::shared_ptr<TAsyncThreadLink> FThread;
    // Terminate may come from any thread while Run replaces FThread.
    std::mutex lock_;
};
