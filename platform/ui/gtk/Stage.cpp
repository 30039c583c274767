#include "platform/ui/gtk/Stage.h"

#include <algorithm>
#include <cmath>

namespace ui::gtk {

namespace {

struct NvStage {
    GtkWidget parent_instance;
    TStageResized resized;
    gpointer data;
    int width;
    int height;
    int naturalWidth;
    int naturalHeight;
};

struct NvStageClass {
    GtkWidgetClass parent_class;
};

G_DEFINE_TYPE(NvStage, nv_stage, GTK_TYPE_WIDGET)

GQuark OffsetQuark() {
    static const GQuark quark = g_quark_from_static_string("nv-stage-offset");
    return quark;
}

void nv_stage_measure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural,
                      int* minimumBaseline, int* naturalBaseline) {
    auto* self = reinterpret_cast<NvStage*>(widget);
    *minimum = 0;
    *natural = orientation == GTK_ORIENTATION_HORIZONTAL ? self->naturalWidth : self->naturalHeight;
    *minimumBaseline = *naturalBaseline = -1;
}

void nv_stage_size_allocate(GtkWidget* widget, int width, int height, int) {
    auto* self = reinterpret_cast<NvStage*>(widget);
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_should_layout(child)) continue;
        GtkRequisition minimum;
        gtk_widget_get_preferred_size(child, &minimum, nullptr);
        const int offset = GPOINTER_TO_INT(g_object_get_qdata(G_OBJECT(child), OffsetQuark()));
        GskTransform* shift = nullptr;
        if (offset != 0) {
            graphene_point_t point = GRAPHENE_POINT_INIT(static_cast<float>(offset), 0.0f);
            shift = gsk_transform_translate(nullptr, &point);
        }
        gtk_widget_allocate(child, std::max(minimum.width, width), std::max(minimum.height, height), -1, shift);
    }
    if (width != self->width || height != self->height) {
        self->width = width;
        self->height = height;
        if (self->resized) self->resized(width, height, self->data);
    }
}

void nv_stage_dispose(GObject* object) {
    GtkWidget* widget = GTK_WIDGET(object);
    while (GtkWidget* child = gtk_widget_get_first_child(widget)) gtk_widget_unparent(child);
    G_OBJECT_CLASS(nv_stage_parent_class)->dispose(object);
}

void nv_stage_class_init(NvStageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = nv_stage_dispose;
    GTK_WIDGET_CLASS(klass)->measure = nv_stage_measure;
    GTK_WIDGET_CLASS(klass)->size_allocate = nv_stage_size_allocate;
}

void nv_stage_init(NvStage* self) {
    self->resized = nullptr;
    self->data = nullptr;
    self->width = self->height = -1;
    self->naturalWidth = self->naturalHeight = 0;
    gtk_widget_set_overflow(GTK_WIDGET(self), GTK_OVERFLOW_HIDDEN);
}

}  // namespace

GtkWidget* StageNew(TStageResized resized, gpointer data) {
    auto* stage = static_cast<NvStage*>(g_object_new(nv_stage_get_type(), nullptr));
    stage->resized = resized;
    stage->data = data;
    return GTK_WIDGET(stage);
}

void StageAdd(GtkWidget* stage, GtkWidget* form) { gtk_widget_set_parent(form, stage); }

void StageRemove(GtkWidget* stage, GtkWidget* form) {
    if (gtk_widget_get_parent(form) == stage) gtk_widget_unparent(form);
}

void StageRaise(GtkWidget* stage, GtkWidget* form) {
    if (gtk_widget_get_parent(form) == stage && gtk_widget_get_last_child(stage) != form)
        gtk_widget_insert_before(form, stage, nullptr);
}

void StageSetNaturalSize(GtkWidget* stage, int width, int height) {
    auto* self = reinterpret_cast<NvStage*>(stage);
    self->naturalWidth = width;
    self->naturalHeight = height;
    gtk_widget_queue_resize(stage);
}

void StageSetOffset(GtkWidget* stage, GtkWidget* form, double x) {
    const int pixels = static_cast<int>(std::lround(x));
    if (GPOINTER_TO_INT(g_object_get_qdata(G_OBJECT(form), OffsetQuark())) == pixels) return;
    g_object_set_qdata(G_OBJECT(form), OffsetQuark(), GINT_TO_POINTER(pixels));
    gtk_widget_queue_allocate(stage);
}

}  // namespace ui::gtk
