#include "glyphdeck/gd_spinner.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_textbox.h"
#include "glyphdeck/gd_video.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int ARROW_LEFT = 27;
constexpr int ARROW_RIGHT = 26;

int32_t *int_variable(Spinner *s) {
    return static_cast<int32_t *>(s->variable);
}

float *float_variable(Spinner *s) {
    return static_cast<float *>(s->variable);
}

// Decimals shown by a float control: the digits its step needs.
int decimals(const Spinner *s) {
    return static_cast<int>(std::ceil(-std::log10(static_cast<double>(s->step.f))));
}

int int_width(int32_t value) {
    char text[16];
    return GD_FormatText(text, sizeof text, "%i", value);
}

// The integer part of a float, truncated toward zero and kept in range.
int32_t whole_part(float value) {
    if (!(value > static_cast<float>(INT32_MIN))) {
        return INT32_MIN;
    }
    if (!(value < static_cast<float>(INT32_MAX))) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

int float_width(float bound, int d) {
    const int w = int_width(whole_part(bound));
    return d != 0 ? w + d + 1 : w;
}

void clamp(Spinner *s) {
    if (s->type == GD_SPIN_INT) {
        int32_t *v = int_variable(s);
        if (*v > s->max.i) {
            *v = s->max.i;
        } else if (*v < s->min.i) {
            *v = s->min.i;
        }
    } else {
        float *v = float_variable(s);
        if (*v > s->max.f) {
            *v = s->max.f;
        } else if (*v < s->min.f) {
            *v = s->min.f;
        }
    }
}

float to_float(double value) {
    if (value > FLT_MAX) {
        return INFINITY;
    }
    if (value < -FLT_MAX) {
        return -INFINITY;
    }
    return static_cast<float>(value);
}

// Whether the buffer reads as a number at all: an empty buffer, or one of
// only signs and points, is the player typing nothing.
bool buffer_has_digit(const Spinner *s) {
    for (const char *p = s->buffer; *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9') {
            return true;
        }
    }
    return false;
}

// Stores the buffer's number, clamped; a buffer with no number in it keeps
// the value the control had.
void commit(Spinner *s) {
    if (!buffer_has_digit(s)) {
        s->editing = 0;
        return;
    }
    if (s->type == GD_SPIN_INT) {
        *int_variable(s) = GD_ParseInt(s->buffer);
    } else {
        *float_variable(s) = to_float(std::atof(s->buffer));
    }
    s->editing = 0;
    clamp(s);
}

bool format_value(Spinner *s);

void step_by(Spinner *s, int direction) {
    if (s->type == GD_SPIN_INT) {
        int32_t *v = int_variable(s);
        int64_t next = static_cast<int64_t>(*v) + direction * static_cast<int64_t>(s->step.i);
        if (next > s->max.i) {
            next = s->max.i;
        } else if (next < s->min.i) {
            next = s->min.i;
        }
        *v = static_cast<int32_t>(next);
    } else {
        float *v = float_variable(s);
        if (std::isnan(*v)) {
            // Not a number has no neighbours: a step starts from the bottom.
            *v = s->min.f;
        } else {
            *v = direction < 0 ? *v - s->step.f : *v + s->step.f;
        }
        clamp(s);
    }
    // Several keys may come before the next draw, and a focus change among
    // them reads the buffer: it must already show this step.
    format_value(s);
}

// Fills the buffer with the shown text of the value; false when that text
// had to be cut to fit, so that reading the buffer back would change the
// value.
bool format_value(Spinner *s) {
    if (s->type == GD_SPIN_INT) {
        GD_FormatText(s->buffer, sizeof s->buffer, "%i", *int_variable(s));
        return true;
    }
    const int d = decimals(s);
    const int n = std::snprintf(s->buffer, sizeof s->buffer, "%.*f", d <= 0 ? 1 : d,
                                static_cast<double>(*float_variable(s)));
    return n >= 0 && static_cast<size_t>(n) < sizeof s->buffer;
}

// Whether the value survives being shown and read back: not for a float
// that is not a number or whose text does not fit the buffer.
bool shown_value_reads_back(Spinner *s) {
    if (s->type == GD_SPIN_FLOAT && std::isnan(*float_variable(s))) {
        return false;
    }
    return format_value(s);
}

void spinner_measure(Widget *widget) {
    widget->w = GD_SpinNumberWidth(static_cast<Spinner *>(widget)) + 5;
    widget->h = 1;
}

void spinner_draw(Widget *widget) {
    auto *s = static_cast<Spinner *>(widget);
    const int w = widget->w;
    ColourPair saved;
    GD_StoreColours(&saved);
    GD_SetInk(PAL_BRIGHT_CYAN);
    const char left[3] = {static_cast<char>(ARROW_LEFT), ' ', '\0'};
    GD_PrintClipped(left);
    GD_LoadColours(&saved);
    if (s->has_focus && s->editing) {
        GD_SetPaper(PAL_BLACK, 0);
    } else {
        GD_TintBackground(widget);
    }
    if (!s->editing) {
        format_value(s);
    }
    s->drawn = 1;
    const int field = w - 4 > 0 ? w - 4 : 0;
    const int len = static_cast<int>(std::strlen(s->buffer));
    if (len <= field) {
        for (int i = len; i < field; ++i) {
            GD_PrintClipped(" ");
        }
        GD_PrintClipped(s->buffer);
        GD_LoadColours(&saved);
        GD_SetInk(PAL_BRIGHT_CYAN);
        const char right[3] = {' ', static_cast<char>(ARROW_RIGHT), '\0'};
        GD_PrintClipped(right);
        GD_LoadColours(&saved);
        return;
    }
    // A value too long for the field runs on over the right arrow and is cut
    // at the widget's edge.
    const int room = w - 2 > 0 ? w - 2 : 0;
    char shown[GD_SPIN_BUFFER_SIZE];
    GD_CopyText(shown, s->buffer, static_cast<size_t>(room < len ? room : len) + 1);
    GD_PrintClipped(shown);
    for (int i = len; i < room; ++i) {
        GD_PrintClipped(" ");
    }
    GD_LoadColours(&saved);
}

bool typed_number_char(int key) {
    return key == '-' || key == '.' || (key >= '0' && key <= '9');
}

int spinner_key(Widget *widget, int key) {
    auto *s = static_cast<Spinner *>(widget);
    if (!s->editing) {
        switch (key) {
        case KEY_ENTER:
            s->editing = 1;
            s->buffer[0] = '\0';
            return 1;
        case KEY_LEFT:
            step_by(s, -1);
            return 1;
        case KEY_RIGHT:
            step_by(s, 1);
            return 1;
        default:
            return 0;
        }
    }
    if (key == KEY_ENTER) {
        commit(s);
        return 1;
    }
    if (key == KEY_ESC) {
        s->editing = 0;
        return 1;
    }
    if (key == KEY_BKSP) {
        const size_t n = std::strlen(s->buffer);
        if (n > 0) {
            s->buffer[n - 1] = '\0';
        }
        return 1;
    }
    if (typed_number_char(key)) {
        const size_t n = std::strlen(s->buffer);
        if (static_cast<int>(n) < GD_SpinNumberWidth(s) && n + 1 < sizeof s->buffer) {
            s->buffer[n] = static_cast<char>(key);
            s->buffer[n + 1] = '\0';
        }
        return 1;
    }
    return 0;
}

void spinner_destroy(Widget *widget) {
    static_cast<Spinner *>(widget)->buffer[0] = '\0';
}

int spinner_mouse(Widget *widget, int x, int, int) {
    const int column = x - widget->x;
    if (column == 0 || column == 1) {
        return spinner_key(widget, KEY_LEFT);
    }
    if (column >= widget->w - 2) {
        return spinner_key(widget, KEY_RIGHT);
    }
    return 0;
}

void spinner_focus(Widget *widget, int) {
    auto *s = static_cast<Spinner *>(widget);
    if (!s->drawn) {
        return;
    }
    // Outside an edit the shown value is read back (a float rounded to its
    // decimals), from the variable as it is now.
    if (!s->editing && !shown_value_reads_back(s)) {
        return;
    }
    commit(s);
}

Spinner *make_spinner(int32_t type, void *variable) {
    auto *s = new Spinner;
    GD_WidgetSetup(s, &gd_spinner_kind);
    s->type = type;
    s->variable = variable;
    return s;
}

} // namespace

const WidgetKind gd_spinner_kind = {
    GD_FocusAlways,  spinner_measure, spinner_draw, spinner_key,
    spinner_destroy, spinner_mouse,   nullptr,      spinner_focus,
};

int GD_SpinNumberWidth(const Spinner *s) {
    int a;
    int b;
    if (s->type == GD_SPIN_INT) {
        a = int_width(s->min.i);
        b = int_width(s->max.i);
    } else {
        const int d = decimals(s);
        a = float_width(s->min.f, d);
        b = float_width(s->max.f, d);
    }
    return a > b ? a : b;
}

Spinner *GD_MakeIntSpinner(int32_t *variable, int32_t min, int32_t max) {
    Spinner *s = make_spinner(GD_SPIN_INT, variable);
    s->min.i = min;
    s->max.i = max;
    s->step.i = 1;
    return s;
}

Spinner *GD_MakeFloatSpinner(float *variable, float min, float max) {
    Spinner *s = make_spinner(GD_SPIN_FLOAT, variable);
    s->min.f = min;
    s->max.f = max;
    s->step.f = 0.1f;
    return s;
}
