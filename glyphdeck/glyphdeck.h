// The glyphdeck text-mode toolkit: everything a program needs.
#pragma once

#include "glyphdeck/gd_button.h"
#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_editing.h"
#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_label.h"
#include "glyphdeck/gd_loop.h"
#include "glyphdeck/gd_separator.h"
#include "glyphdeck/gd_strut.h"
#include "glyphdeck/gd_table.h"
#include "glyphdeck/gd_video.h"
#include "glyphdeck/gd_widget.h"
#include "glyphdeck/gd_window.h"
