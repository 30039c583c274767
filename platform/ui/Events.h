#pragma once
// The one path every event takes: a handler's exception is caught here, written to the log and
// the program goes on. Outermost dispatches (user input, the main-thread queue, launching) also
// free what was released during the event and lay the forms out again afterwards.
#include <exception>
#include <functional>
#include <string_view>

namespace rtl {
class TComponent;
}

namespace ui {

// Runs `handler` as an event named `context` (for the log). Never throws. Returns false when
// the handler raised. rtl::EAbort ends a handler silently.
bool Dispatch(std::string_view context, const std::function<void()>& handler);

// The application-level handler: writes the failure to the log (standard error).
void HandleException(std::exception_ptr failure, std::string_view context);

// True while an event is being dispatched.
bool InDispatch();

// Deletes `component` once the outermost event has finished (at once when none runs), so that a
// handler may release the control or form it was raised by.
void DeferDelete(rtl::TComponent* component);

}  // namespace ui
