// The toolkit's editing widgets: scroll pane, file selector, check boxes,
// radio buttons, drop-down lists, input boxes and spin controls.
#pragma once

#include "glyphdeck/gd_checkbox.h"
#include "glyphdeck/gd_dropdown.h"
#include "glyphdeck/gd_fileselector.h"
#include "glyphdeck/gd_radio.h"
#include "glyphdeck/gd_scrollpane.h"
#include "glyphdeck/gd_spinner.h"
#include "glyphdeck/gd_textbox.h"
