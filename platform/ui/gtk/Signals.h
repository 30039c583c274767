#pragma once
// C++ callables on GObject signals, and widgets held weakly.
#include <gtk/gtk.h>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/ui/Events.h"

namespace ui::gtk {

template <class R, class... A>
class TSlot {
public:
    explicit TSlot(std::function<R(A...)> fn) : fn_(std::move(fn)) {}

    static R Call(A... args, gpointer data) {
        // Nothing may unwind through GTK's C frames.
        try {
            return static_cast<TSlot*>(data)->fn_(args...);
        } catch (...) {
            HandleException(std::current_exception(), "a toolkit signal");
            if constexpr (!std::is_void_v<R>) return R{};
        }
    }
    static void Free(gpointer data, GClosure*) { delete static_cast<TSlot*>(data); }

private:
    std::function<R(A...)> fn_;
};

// Connects `fn` to `signal` of `instance`; `fn` has the signal's C signature without the
// trailing user-data argument and lives as long as the connection.
template <class R, class... A>
gulong Connect(gpointer instance, const char* signal, std::type_identity_t<std::function<R(A...)>> fn) {
    auto slot = std::make_unique<TSlot<R, A...>>(std::move(fn));
    return g_signal_connect_data(instance, signal, G_CALLBACK((&TSlot<R, A...>::Call)), slot.release(),
                                 &TSlot<R, A...>::Free, GConnectFlags(0));
}

// A widget pointer that turns null when the widget is finalized.
class TWeakWidget {
public:
    TWeakWidget() = default;
    explicit TWeakWidget(GtkWidget* widget) { Reset(widget); }
    ~TWeakWidget() { Reset(nullptr); }
    TWeakWidget(const TWeakWidget&) = delete;
    TWeakWidget& operator=(const TWeakWidget&) = delete;

    void Reset(GtkWidget* widget) {
        if (widget_ == widget) return;
        if (widget_) g_object_remove_weak_pointer(G_OBJECT(widget_), reinterpret_cast<gpointer*>(&widget_));
        widget_ = widget;
        if (widget_) g_object_add_weak_pointer(G_OBJECT(widget_), reinterpret_cast<gpointer*>(&widget_));
    }
    GtkWidget* Get() const { return widget_; }

private:
    GtkWidget* widget_ = nullptr;
};

}  // namespace ui::gtk
