// The expansion of response files.
#include "app/m_response.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "common/i_system.h"
#include "common/m_argv.h"

namespace {

// The expanded vector and the contents of every response file stay alive
// until the process ends: the arguments point into them.
std::vector<char *> expanded;
std::vector<std::unique_ptr<char[]>> contents;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the whole file into a buffer one byte longer than the file, so that
// a token ending at the very end can be terminated.
char *ReadResponseFile(FILE *file, const char *name, size_t *length) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))
        I_Error("Failed to read full contents of '%s'", name);
    if (fseek(file, 0, SEEK_END) != 0)
        I_Error("Failed to read full contents of '%s'", name);
    long size = ftell(file);
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0)
        I_Error("Failed to read full contents of '%s'", name);
    auto buffer = std::make_unique<char[]>(static_cast<size_t>(size) + 1);
    size_t done = 0;
    while (done < static_cast<size_t>(size)) {
        size_t got = fread(buffer.get() + done, 1, static_cast<size_t>(size) - done, file);
        if (got == 0)
            I_Error("Failed to read full contents of '%s'", name);
        done += got;
    }
    *length = done;
    contents.push_back(std::move(buffer));
    return contents.back().get();
}

} // namespace

bool M_TokeniseResponseText(char *text, size_t length, std::vector<char *> &out) {
    size_t k = 0;
    while (k < length) {
        if (IsBlank(text[k])) {
            ++k;
            continue;
        }
        if (text[k] == '"') {
            size_t start = ++k;
            while (k < length && text[k] != '"' && text[k] != '\n')
                ++k;
            if (k >= length || text[k] == '\n')
                return false;
            text[k++] = '\0';
            out.push_back(text + start);
        } else {
            size_t start = k;
            while (k < length && !IsBlank(text[k]))
                ++k;
            text[k++] = '\0'; // at the end this is the extra byte of the buffer
            out.push_back(text + start);
        }
    }
    return true;
}

void M_ExpandResponseFiles() {
    int i = 1;
    while (i < arg_count) {
        if (arg_list[i][0] != '@') {
            ++i;
            continue;
        }
        const char *name = arg_list[i] + 1;
        FILE *file = fopen(name, "rb");
        if (file == nullptr) {
            printf("\nNo such response file!");
            fflush(stdout);
            exit(1);
        }
        printf("Found response file %s!\n", name);
        size_t length = 0;
        char *text = ReadResponseFile(file, name, &length);
        fclose(file);

        std::vector<char *> next(arg_list, arg_list + i);
        if (!M_TokeniseResponseText(text, length, next))
            I_Error("Quotes unclosed in response file '%s'", name);
        next.insert(next.end(), arg_list + i + 1, arg_list + arg_count);
        arg_count = static_cast<int>(next.size());
        next.push_back(nullptr);
        expanded.swap(next);
        arg_list = expanded.data();

        // The first token now stands at i and is not examined again.
        ++i;
    }
}
