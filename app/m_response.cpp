// The expansion of response files.
#include "app/m_response.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/i_system.h"
#include "common/m_argv.h"
#include "platform/p_file.h"
#include "platform/p_file_id.h"

namespace {

// The expanded vector and the contents of every response file stay alive
// until the process ends: the arguments point into them.
std::vector<char *> expanded;
std::vector<std::unique_ptr<char[]>> contents;

// The identity of an opened response file (P_FileId: on POSIX systems by
// device and inode), so that a file reached under two names is still the
// same file.
using FileId = P_FileId;

// For each argument, the response files it came from, innermost last;
// arguments of the command line itself came from none.
using Lineage = std::vector<FileId>;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Format(const char *format, const char *name) {
    char buffer[1024];
    snprintf(buffer, sizeof(buffer), format, name);
    return buffer;
}

// Reads the rest of the file into a buffer one byte longer than its
// contents, so that a token ending at the very end can be terminated. Null
// when it cannot be read whole.
char *ReadResponseFile(FILE *file, size_t *length) {
    std::string read;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0) {
        read.append(chunk, got);
    }
    if (ferror(file)) {
        return nullptr;
    }
    auto buffer = std::make_unique<char[]>(read.size() + 1);
    std::copy(read.begin(), read.end(), buffer.get());
    *length = read.size();
    contents.push_back(std::move(buffer));
    return contents.back().get();
}

// Closes the file when the expansion of it is over.
struct FileCloser {
    void operator()(FILE *file) const { fclose(file); }
};
using OpenFile = std::unique_ptr<FILE, FileCloser>;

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
            while (k < length && text[k] != '"' && text[k] != '\n') {
                ++k;
            }
            if (k >= length || text[k] == '\n') {
                return false;
            }
            text[k++] = '\0';
            out.push_back(text + start);
        } else {
            size_t start = k;
            while (k < length && !IsBlank(text[k])) {
                ++k;
            }
            text[k++] = '\0'; // at the end this is the extra byte of the buffer
            out.push_back(text + start);
        }
    }
    return true;
}

ExpandFailure M_TryExpandResponseFiles(std::string *message) {
    std::vector<Lineage> lineage(static_cast<size_t>(arg_count));
    int expansions = 0;
    int i = 1;
    while (i < arg_count) {
        if (arg_list[i][0] != '@') {
            ++i;
            continue;
        }
        const char *name = arg_list[i] + 1;
        // Only a regular file is opened, without ever blocking: a pipe's
        // writer or a device could keep the open, or the reading, waiting
        // for ever.
        bool not_regular = false;
        OpenFile file(P_OpenRegularFile(name, &not_regular));
        if (file == nullptr && !not_regular) {
            return ExpandFailure::missing;
        }
        printf("Found response file %s!\n", name);
        FileId id{};
        if (file == nullptr || !P_FileIdOf(file.get(), &id)) {
            *message = Format("Failed to read full contents of '%s'", name);
            return ExpandFailure::fatal;
        }
        const Lineage &from = lineage[static_cast<size_t>(i)];
        if (std::find(from.begin(), from.end(), id) != from.end()) {
            *message = Format("Response file '%s' includes itself", name);
            return ExpandFailure::fatal;
        }
        if (++expansions > RESPONSE_FILE_LIMIT) {
            *message =
                "More than " + std::to_string(RESPONSE_FILE_LIMIT) + " response files are named";
            return ExpandFailure::fatal;
        }
        size_t length = 0;
        char *text = ReadResponseFile(file.get(), &length);
        file.reset();
        if (text == nullptr) {
            *message = Format("Failed to read full contents of '%s'", name);
            return ExpandFailure::fatal;
        }

        std::vector<char *> tokens;
        if (!M_TokeniseResponseText(text, length, tokens)) {
            *message = Format("Quotes unclosed in response file '%s'", name);
            return ExpandFailure::fatal;
        }
        Lineage inner = from;
        inner.push_back(id);
        std::vector<char *> next(arg_list, arg_list + i);
        next.insert(next.end(), tokens.begin(), tokens.end());
        next.insert(next.end(), arg_list + i + 1, arg_list + arg_count);
        lineage.erase(lineage.begin() + i);
        lineage.insert(lineage.begin() + i, tokens.size(), inner);
        arg_count = static_cast<int>(next.size());
        next.push_back(nullptr);
        expanded.swap(next);
        arg_list = expanded.data();

        // The first token now stands at i and is not examined again.
        ++i;
    }
    return ExpandFailure::none;
}

void M_ExpandResponseFiles() {
    std::string message;
    switch (M_TryExpandResponseFiles(&message)) {
    case ExpandFailure::none:
        return;
    case ExpandFailure::missing:
        printf("\nNo such response file!");
        fflush(stdout);
        exit(1);
    case ExpandFailure::fatal:
        I_Error("%s", message.c_str());
    }
}

void M_ReleaseResponseFiles() {
    std::vector<char *>().swap(expanded);
    std::vector<std::unique_ptr<char[]>>().swap(contents);
}
