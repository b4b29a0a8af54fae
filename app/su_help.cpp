#include "app/su_help.h"

std::string SU_HelpAddress(const char *page) {
    return std::string(QUILLANE_HELP_BASE) + page + QUILLANE_HELP_SUFFIX;
}
