// Registry reads through the wide calls, in the 32-bit view of the registry
// that the games' installers wrote to (a 32-bit program on 64-bit Windows
// sees that view anyway; asking for it keeps it so in any build).
#include "platform/p_registry.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/p_charset.h"

#include <windows.h>

namespace {

HKEY RootKey(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::local_machine:
        break;
    }
    return HKEY_LOCAL_MACHINE;
}

} // namespace

char *P_ReadRegistryText(RegistryRoot root, const char *key_path, const char *value_name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootKey(root), P_Utf8ToWide(key_path).c_str(), 0, KEY_READ | KEY_WOW64_32KEY,
                      &key) != ERROR_SUCCESS) {
        return nullptr;
    }
    const std::wstring name = P_Utf8ToWide(value_name);
    DWORD type = 0, size = 0;
    char *result = nullptr;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // The stored text need not end in a terminator; room for one more.
        std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
        DWORD read = size;
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE *>(text.data()), &read) == ERROR_SUCCESS &&
            type == REG_SZ && read <= size) {
            const std::string utf8 = P_WideToUtf8(std::wstring(text.data()));
            result = static_cast<char *>(malloc(utf8.size() + 1));
            if (result != nullptr) {
                memcpy(result, utf8.c_str(), utf8.size() + 1);
            }
        }
    }
    RegCloseKey(key);
    return result;
}
