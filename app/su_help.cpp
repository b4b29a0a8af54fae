/*
 * Builds a help page's address on first request and keeps it, so returned pointers stay valid
 * while the program runs.
 */
#include "app/su_help.h"

#include <map>
#include <string>

const char *SU_HelpAddress(const char *page) {
    static std::map<std::string, std::string> addresses;
    auto [entry, added] = addresses.try_emplace(page);
    if (added)
        entry->second = std::string(QUILLANE_HELP_BASE) + page + QUILLANE_HELP_SUFFIX;
    return entry->second.c_str();
}
