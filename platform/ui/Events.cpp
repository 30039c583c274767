#include "platform/ui/Events.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Log.h"
#include "platform/ui/Application.h"

namespace ui {

namespace {

int depth = 0;
std::vector<rtl::TComponent*> released;

std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void FreeReleased() {
    while (!released.empty()) {
        rtl::TComponent* c = released.back();
        released.pop_back();
        delete c;
    }
}

}  // namespace

namespace detail {
// A control being destroyed by other means leaves the list of released ones.
void ForgetReleased(rtl::TComponent* component) {
    released.erase(std::remove(released.begin(), released.end(), component), released.end());
}
}  // namespace detail

void HandleException(std::exception_ptr failure, std::string_view context) {
    try {
        std::rethrow_exception(failure);
    } catch (const rtl::EAbort&) {
        // An abort ends the handler quietly.
    } catch (const std::exception& e) {
        rtl::Log("Exception " + TypeName(typeid(e)) + " in " + std::string(context) + ": " + e.what());
    } catch (...) {
        rtl::Log("Unknown exception in " + std::string(context));
    }
}

bool Dispatch(std::string_view context, const std::function<void()>& handler) {
    ++depth;
    bool ok = true;
    try {
        if (handler) handler();
    } catch (...) {
        ok = false;
        HandleException(std::current_exception(), context);
    }
    --depth;
    if (depth == 0) {
        ++depth;  // what follows may raise events of its own; they are not outermost
        try {
            FreeReleased();
            if (Application) Application->Commit();
        } catch (...) {
            HandleException(std::current_exception(), "layout");
        }
        --depth;
        FreeReleased();
    }
    return ok;
}

bool InDispatch() { return depth > 0; }

void DeferDelete(rtl::TComponent* component) {
    if (!component) return;
    if (depth == 0) {
        delete component;
        return;
    }
    if (std::find(released.begin(), released.end(), component) == released.end()) released.push_back(component);
}

}  // namespace ui
