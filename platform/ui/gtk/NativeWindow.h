#pragma once
// What the display server knows of the window. Kept apart: the X11 headers define macros
// (None, Bool, Status, ...) that collide with ordinary names elsewhere.
#include <gtk/gtk.h>

namespace ui::gtk {

// The X11 window id of `window`; 0 on other display servers or while it has no surface.
unsigned long X11WindowId(GtkWindow* window);

}  // namespace ui::gtk
