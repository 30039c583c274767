#pragma once
// The window's content: the forms over one another, each at the stage's whole size, shifted
// sideways while it slides in or out. The stage asks for no size of its own, so that the user
// may make the window smaller than the forms were last laid out for; it reports each new size.
#include <gtk/gtk.h>

namespace ui::gtk {

using TStageResized = void (*)(int width, int height, gpointer data);

GtkWidget* StageNew(TStageResized resized, gpointer data);
// Adds `form` on top of the others (the stage holds a reference).
void StageAdd(GtkWidget* stage, GtkWidget* form);
void StageRemove(GtkWidget* stage, GtkWidget* form);
// Puts `form` on top of the others.
void StageRaise(GtkWidget* stage, GtkWidget* form);
// The size the window opens at (the stage's natural size; it has no smallest size).
void StageSetNaturalSize(GtkWidget* stage, int width, int height);
// Shifts `form` by `x` pixels to the right.
void StageSetOffset(GtkWidget* stage, GtkWidget* form, double x);

}  // namespace ui::gtk
