// Input boxes bound to configuration strings.
#pragma once

struct TextBox;
struct FileSelector;

// Limits what the box takes to the bytes a configuration string may hold,
// so that the text typed is the text read back after saving.
void SU_LimitToConfigString(TextBox *box);
void SU_LimitToConfigString(FileSelector *selector);
