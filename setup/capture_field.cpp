/*
 * Pads by the text's UTF8_Count, not its bytes; text already `width` long gets no spaces.
 */
#include "setup/capture_field.h"

#include "glyphdeck/glyphdeck.h"

void SU_DrawCaptureText(Widget *field, const char *text, int width) {
    GD_TintBackground(field);
    GD_SetInk(PAL_BRIGHT_WHITE);
    GD_PrintUTF8Clipped(text);
    for (int n = UTF8_Count(text); n < width; ++n) {
        GD_PrintClipped(" ");
    }
}
