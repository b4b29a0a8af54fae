/*
 * Shrinks an input box's buffer to at most M_CONFIG_STRING_MAX + 1; shrinking zeroes its contents,
 * while smaller buffers stay untouched.
 */
#include "setup/config_box.h"

#include "config/m_config.h"
#include "glyphdeck/gd_fileselector.h"
#include "glyphdeck/gd_textbox.h"

void SU_LimitToConfigString(TextBox *box) {
    if (box->buffer_len > M_CONFIG_STRING_MAX + 1) {
        box->buffer_len = M_CONFIG_STRING_MAX + 1;
        box->buffer.assign(static_cast<size_t>(box->buffer_len), '\0');
    }
}

void SU_LimitToConfigString(FileSelector *selector) {
    SU_LimitToConfigString(selector->editor);
}
