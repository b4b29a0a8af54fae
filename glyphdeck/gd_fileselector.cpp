/*
 * Shows a path field of fixed width by wrapping a text box and passing on measuring, drawing,
 * keys, clicks and focus to it. The box edits the caller's string directly, so no path is kept
 * here. Its "changed" signal is raised again on the selector, so callers connect to the selector
 * alone.
 */
#include "glyphdeck/gd_fileselector.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_textbox.h"
#include "glyphdeck/gd_video.h"

namespace {

FileSelector *as_selector(Widget *widget) {
    return static_cast<FileSelector *>(widget);
}

void selector_measure(Widget *widget) {
    FileSelector *s = as_selector(widget);
    // The box is measured first because its height becomes the selector's.
    GD_Measure(s->editor);
    s->w = s->field_width;
    s->h = s->editor->h;
}

void selector_draw(Widget *widget) {
    FileSelector *s = as_selector(widget);
    // The field shows where it is even while it holds no path: in the
    // window's own colours an empty selector would be an empty row. Focus
    // and hover tint it as they tint every input field.
    if (!s->has_focus && !GD_PointerOver(s)) {
        GD_SetPaper(PAL_BLACK, 0);
    }
    // The box takes its place from the selector at every draw, so a selector that has moved or
    // been resized carries it along.
    s->editor->x = s->x;
    s->editor->y = s->y;
    s->editor->w = s->w;
    s->editor->h = s->h;
    GD_Paint(s->editor);
}

int selector_key(Widget *widget, int key) {
    return GD_OfferKey(as_selector(widget)->editor, key);
}

void selector_destroy(Widget *widget) {
    FileSelector *s = as_selector(widget);
    GD_Dispose(s->editor);
    s->editor = nullptr;
}

int selector_mouse(Widget *widget, int x, int y, int code) {
    return GD_OfferClick(as_selector(widget)->editor, x, y, code);
}

void selector_focus(Widget *widget, int focused) {
    GD_SetFocusFlag(as_selector(widget)->editor, focused);
}

void pass_on_changed(Widget *, void *data) {
    GD_Raise(static_cast<FileSelector *>(data), "changed");
}

} // namespace

const WidgetKind gd_fileselector_kind = {
    GD_FocusAlways,   selector_measure, selector_draw, selector_key,
    selector_destroy, selector_mouse,   nullptr,       selector_focus,
};

FileSelector *GD_MakeFileSelector(char **variable, int width, const char *prompt,
                                  const char *const *extensions) {
    auto *s = new FileSelector;
    GD_WidgetSetup(s, &gd_fileselector_kind);
    s->editor = GD_MakeTextBox(variable, GD_FILE_PATH_LIMIT);
    s->editor->parent = s;
    s->field_width = width;
    s->prompt = prompt;
    s->extensions = extensions;
    // The selector travels as the callback's data, which is how pass_on_changed knows what to
    // raise the signal on.
    GD_Connect(s->editor, "changed", pass_on_changed, s);
    return s;
}
