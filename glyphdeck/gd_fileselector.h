// The file selector: a path entry field of fixed width around a string input
// box bound to the caller's text.
#pragma once

#include "glyphdeck/gd_widget.h"

struct TextBox;

struct FileSelector : Widget {
    TextBox *editor = nullptr; // owned; its parent is the selector
    int field_width = 0;
    const char *prompt = nullptr;            // not owned
    const char *const *extensions = nullptr; // not owned
};

extern const WidgetKind gd_fileselector_kind;

// The longest path the selector's box takes, in characters.
constexpr int GD_FILE_PATH_LIMIT = 1024;

FileSelector *GD_MakeFileSelector(char **variable, int width, const char *prompt,
                                  const char *const *extensions);
