// The key codes as gd_input.h defines them, for gd_keys_test.cpp.
#include "glyphdeck/gd_input.h"

#include "glyphdeck/gd_key_list.h"

#include <string>
#include <utility>
#include <vector>

#define GD_KEY_ENTRY(name) {#name, name},

std::vector<std::pair<std::string, int>> LegacyKeyCodes() {
    return {GD_KEY_LIST(GD_KEY_ENTRY)};
}
