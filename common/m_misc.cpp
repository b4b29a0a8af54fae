// Path, file and string helpers.
#include "common/m_misc.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/i_system.h"
#include "common/m_argv.h"
#include "platform/p_charset.h"
#include "platform/p_file.h"
#include "platform/p_paths.h"

namespace {

char *AllocateOrDie(size_t size, const char *message) {
    char *result = static_cast<char *>(malloc(size));
    if (result == nullptr) {
        I_Error("%s", message);
    }
    return result;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

const char *M_ProgramBaseName() {
    if (arg_list == nullptr || arg_count < 1 || arg_list[0] == nullptr) {
        return "";
    }
    // "/" separates on every system (Windows takes it beside its own).
    const char *name = arg_list[0];
    for (const char *c = arg_list[0]; *c != '\0'; ++c) {
        if (*c == PATH_SEPARATOR || *c == '/') {
            name = c + 1;
        }
    }
    return name;
}

void M_CreateDir(const char *path) {
    P_MakeDirectory(path);
}

int M_PathExists(const char *path) {
    return P_PathOpens(path) ? 1 : 0;
}

long M_LengthOfFile(FILE *file) {
    long position = ftell(file);
    fseek(file, 0, SEEK_END);
    long length = ftell(file);
    fseek(file, position, SEEK_SET);
    return length;
}

char *M_FindCaseVariant(const char *path) {
    std::string variant = path;
    const size_t separator = variant.rfind(PATH_SEPARATOR);
    const size_t name_start = separator == std::string::npos ? 0 : separator + 1;
    std::string last_tried;
    bool tried_any = false;

    // Each spelling builds on the one before; a spelling that equals the
    // previous one is not probed twice.
    auto exists = [&]() {
        if (tried_any && variant == last_tried) {
            return false;
        }
        tried_any = true;
        last_tried = variant;
        return M_PathExists(variant.c_str()) != 0;
    };
    auto result = [&]() { return M_DupString(variant.c_str()); };

    if (exists()) {
        return result();
    }
    for (size_t i = name_start; i < variant.size(); ++i) {
        variant[i] = AsciiLower(variant[i]);
    }
    if (exists()) {
        return result();
    }
    for (size_t i = name_start; i < variant.size(); ++i) {
        variant[i] = AsciiUpper(variant[i]);
    }
    if (exists()) {
        return result();
    }
    const size_t dot = variant.rfind('.');
    if (dot != std::string::npos && dot >= name_start) {
        for (size_t i = dot + 1; i < variant.size(); ++i) {
            variant[i] = AsciiLower(variant[i]);
        }
        if (exists()) {
            return result();
        }
    }
    if (variant.size() - name_start > 1) {
        for (size_t i = name_start + 1; i < variant.size(); ++i) {
            variant[i] = AsciiLower(variant[i]);
        }
        if (exists()) {
            return result();
        }
    }
    return nullptr;
}

int M_BoundedCopy(char *dest, const char *src, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t length = strnlen(src, size);
    if (length < size) {
        memcpy(dest, src, length + 1);
        return 1;
    }
    memcpy(dest, src, size - 1);
    dest[size - 1] = '\0';
    return 0;
}

int M_BoundedAppend(char *dest, const char *src, size_t size) {
    const size_t used = strnlen(dest, size);
    if (used == size) {
        return 0;
    }
    return M_BoundedCopy(dest + used, src, size - used);
}

char *M_DupString(const char *text) {
    const size_t length = strlen(text);
    char *copy = static_cast<char *>(malloc(length + 1));
    if (copy == nullptr) {
        I_Error("Failed to duplicate string (length %i)\n", static_cast<int>(length));
    }
    memcpy(copy, text, length + 1);
    return copy;
}

int M_HasPrefix(const char *text, const char *prefix) {
    const size_t prefix_length = strlen(prefix);
    return prefix_length < strlen(text) && strncmp(text, prefix, prefix_length) == 0;
}

int M_HasSuffix(const char *text, const char *suffix) {
    const size_t text_length = strlen(text), suffix_length = strlen(suffix);
    return suffix_length <= text_length && strcmp(text + text_length - suffix_length, suffix) == 0;
}

char *M_StringReplace(const char *text, const char *pattern, const char *replacement) {
    const size_t pattern_length = strlen(pattern);
    const size_t replacement_length = strlen(replacement);
    // An empty pattern would match everywhere without ever moving on.
    if (pattern_length == 0) {
        return M_DupString(text);
    }

    size_t size = strlen(text) + 1;
    for (const char *p = strstr(text, pattern); p != nullptr;
         p = strstr(p + pattern_length, pattern)) {
        size = size - pattern_length + replacement_length;
    }

    char *result = AllocateOrDie(size, "M_StringReplace: Failed to allocate new string");
    char *out = result;
    const char *in = text;
    while (*in != '\0') {
        if (strncmp(in, pattern, pattern_length) == 0) {
            M_BoundedCopy(out, replacement, size - static_cast<size_t>(out - result));
            out += replacement_length;
            in += pattern_length;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
    return result;
}

char *M_StringJoin(const char *first, ...) {
    size_t size = strlen(first) + 1;
    va_list args;
    va_start(args, first);
    for (const char *text = va_arg(args, const char *); text != nullptr;
         text = va_arg(args, const char *)) {
        size += strlen(text);
    }
    va_end(args);

    char *result = AllocateOrDie(size, "M_StringJoin: Failed to allocate new string.");
    M_BoundedCopy(result, first, size);
    va_start(args, first);
    for (const char *text = va_arg(args, const char *); text != nullptr;
         text = va_arg(args, const char *)) {
        M_BoundedAppend(result, text, size);
    }
    va_end(args);
    return result;
}

int M_FormatBoundedV(char *buf, size_t size, const char *format, va_list args) {
    if (size == 0) {
        return 0;
    }
    const int length = vsnprintf(buf, size, format, args);
    if (length >= 0 && static_cast<size_t>(length) < size) {
        return length;
    }
    buf[size - 1] = '\0';
    return static_cast<int>(size - 1);
}

int M_FormatBounded(char *buf, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int length = M_FormatBoundedV(buf, size, format, args);
    va_end(args);
    return length;
}

char *M_ConsoleTextToUtf8(const char *text) {
    char *result = P_ConvertToUtf8(text, P_ConsoleCharset().c_str());
    if (result == nullptr) {
        I_Error("M_ConsoleTextToUtf8: Failed to allocate new string");
    }
    return result;
}
