#include "data/Async.Task.h"

#include <utility>

#include "platform/rtl/Exceptions.h"

// --- TAsyncThreadLink ---

void TAsyncThreadLink::Attach(TAsyncThread* thread) {
    std::lock_guard<std::mutex> guard(lock_);
    thread_ = thread;
}

void TAsyncThreadLink::Detach() {
    std::lock_guard<std::mutex> guard(lock_);
    thread_ = nullptr;
}

bool TAsyncThreadLink::Terminate() {
    std::lock_guard<std::mutex> guard(lock_);
    if (thread_ == nullptr) return false;
    thread_->Terminate();
    return true;
}

bool TAsyncThreadLink::Running() {
    std::lock_guard<std::mutex> guard(lock_);
    return thread_ != nullptr;
}

// --- TAsyncThread ---

TAsyncThread::TAsyncThread(std::shared_ptr<TAsyncThreadLink> link)
    : rtl::TThread(true), link_(link ? std::move(link) : std::make_shared<TAsyncThreadLink>()) {
    link_->Attach(this);
}

// Normally the body has detached already; this covers a thread that never started.
TAsyncThread::~TAsyncThread() { link_->Detach(); }

void TAsyncThread::Run(TProc ATask, TProc AOnSuccess, TErrorProc AOnError, TProc AOnComplete) {
    FTask = std::move(ATask);
    FOnSuccess = std::move(AOnSuccess);
    FOnComplete = std::move(AOnComplete);
    FOnError = std::move(AOnError);
    FreeOnTerminate = true;
    Start();
}

void TAsyncThread::Execute() {
    try {
        Body();
    } catch (...) {
        // An error or completion callback raised: the thread ends here and the failure goes no
        // further, as nobody is left to report it to.
    }
    // Last step: from here on the task no longer reaches this object, which frees itself.
    link_->Detach();
}

void TAsyncThread::Body() {
    FException = nullptr;
    try {
        FTask();  // an empty work raises std::bad_function_call and is reported like any failure
        DoHandleSuccess();
    } catch (const std::exception& E) {
        DoHandleException(E);
    } catch (...) {
        const rtl::Exception unknown("Unknown exception");
        DoHandleException(unknown);
    }
    DoHandleCompleted();
}

void TAsyncThread::DoHandleSuccess() {
    if (FOnSuccess) Synchronize(this, [this] { CallOnSuccess(); });
}

void TAsyncThread::DoHandleException(const std::exception& E) {
    struct ClearOnExit {
        const std::exception*& slot;
        ~ClearOnExit() { slot = nullptr; }
    } clear{FException};
    FException = &E;
    if (dynamic_cast<const rtl::EAbort*>(&E) == nullptr && FOnError)
        Synchronize(this, [this] { CallOnError(); });
}

void TAsyncThread::DoHandleCompleted() {
    if (FOnComplete) Synchronize(this, [this] { CallOnComplete(); });
}

void TAsyncThread::CallOnSuccess() { FOnSuccess(); }
void TAsyncThread::CallOnError() { FOnError(*FException); }
void TAsyncThread::CallOnComplete() { FOnComplete(); }

// --- TAsyncTask ---

std::shared_ptr<IAsyncTask> TAsyncTask::Create() { return std::make_shared<TAsyncTask>(); }

void TAsyncTask::Run(TProc ATask, TProc AOnSuccess, TErrorProc AOnError, TProc AOnComplete) {
    auto link = std::make_shared<TAsyncThreadLink>();
    // Owned here only until it has started; from then on it frees itself.
    std::unique_ptr<TAsyncThread> thread(new TAsyncThread(link));
    {
        std::lock_guard<std::mutex> guard(lock_);
        FThread = link;
    }
    thread->Run(std::move(ATask), std::move(AOnSuccess), std::move(AOnError), std::move(AOnComplete));
    (void)thread.release();
}

void TAsyncTask::Terminate() {
    std::shared_ptr<TAsyncThreadLink> link;
    {
        std::lock_guard<std::mutex> guard(lock_);
        link = FThread;
    }
    if (link) link->Terminate();
}
