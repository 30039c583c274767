#include "platform/ui/gtk/Tween.h"

#include <algorithm>
#include <exception>

#include "platform/ui/Events.h"

namespace ui::gtk {

TTween::TTween(GtkWidget* clock, double seconds, TStep step, std::function<void()> done)
    : clock_(GTK_WIDGET(g_object_ref(clock))), seconds_(std::max(seconds, 0.001)), step_(std::move(step)),
      done_(std::move(done)) {
    tick_ = gtk_widget_add_tick_callback(clock_, &TTween::Tick, this, nullptr);
    late_ = g_timeout_add(static_cast<guint>(seconds_ * 1000) + 500, &TTween::Late, this);
}

TTween::~TTween() {
    Stop();
    g_object_unref(clock_);
}

void TTween::Stop() {
    running_ = false;
    if (tick_) gtk_widget_remove_tick_callback(clock_, tick_);
    if (late_) g_source_remove(late_);
    tick_ = late_ = 0;
}

void TTween::Finish() {
    if (!running_) return;
    Stop();
    auto done = std::move(done_);
    try {
        if (step_) step_(1.0);
        if (done) done();
    } catch (...) {
        HandleException(std::current_exception(), "an animation");
    }
}

gboolean TTween::Tick(GtkWidget*, GdkFrameClock* clock, gpointer data) {
    auto* self = static_cast<TTween*>(data);
    const gint64 now = gdk_frame_clock_get_frame_time(clock);
    if (self->start_ < 0) self->start_ = now;
    const double t = static_cast<double>(now - self->start_) / (self->seconds_ * 1e6);
    if (t >= 1.0) {
        self->tick_ = 0;  // removed by returning G_SOURCE_REMOVE
        self->Finish();
        return G_SOURCE_REMOVE;
    }
    const double left = 1.0 - t;
    try {
        if (self->step_) self->step_(1.0 - left * left * left);
    } catch (...) {
        HandleException(std::current_exception(), "an animation");
    }
    return G_SOURCE_CONTINUE;
}

gboolean TTween::Late(gpointer data) {
    auto* self = static_cast<TTween*>(data);
    self->late_ = 0;
    self->Finish();
    return G_SOURCE_REMOVE;
}

}  // namespace ui::gtk
