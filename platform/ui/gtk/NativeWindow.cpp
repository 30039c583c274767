#include "platform/ui/gtk/NativeWindow.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace ui::gtk {

unsigned long X11WindowId(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
    if (!window) return 0;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface && GDK_IS_X11_SURFACE(surface)) return gdk_x11_surface_get_xid(surface);
#endif
    return 0;
}

}  // namespace ui::gtk
