// The expansion of response files.
#include "app/m_response.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/i_system.h"
#include "common/m_argv.h"

namespace {

// The expanded vector and the contents of every response file stay alive
// until the process ends: the arguments point into them.
std::vector<char *> expanded;
std::vector<std::unique_ptr<char[]>> contents;

// The identity of an opened response file, by device and inode, so that a
// file reached under two names is still the same file.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId &other) const {
        return device == other.device && inode == other.inode;
    }
};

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

// Opens a response file without ever blocking: a pipe's writer or a device
// could keep the open, or the reading, waiting for ever.
int OpenResponseFile(const char *name) {
    return open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Reads the whole regular file into a buffer one byte longer than the
// file, so that a token ending at the very end can be terminated. Null when
// it is no regular file or cannot be read whole.
char *ReadResponseFile(int fd, size_t *length) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        return nullptr;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    auto buffer = std::make_unique<char[]>(size + 1);
    size_t done = 0;
    while (done < size) {
        ssize_t got = read(fd, buffer.get() + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return nullptr;
        }
        done += static_cast<size_t>(got);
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
        const int fd = OpenResponseFile(name);
        if (fd < 0) {
            return ExpandFailure::missing;
        }
        printf("Found response file %s!\n", name);
        struct stat info;
        if (fstat(fd, &info) != 0) {
            close(fd);
            *message = Format("Failed to read full contents of '%s'", name);
            return ExpandFailure::fatal;
        }
        const FileId id{info.st_dev, info.st_ino};
        const Lineage &from = lineage[static_cast<size_t>(i)];
        if (std::find(from.begin(), from.end(), id) != from.end()) {
            close(fd);
            *message = Format("Response file '%s' includes itself", name);
            return ExpandFailure::fatal;
        }
        if (++expansions > RESPONSE_FILE_LIMIT) {
            close(fd);
            *message =
                "More than " + std::to_string(RESPONSE_FILE_LIMIT) + " response files are named";
            return ExpandFailure::fatal;
        }
        size_t length = 0;
        char *text = ReadResponseFile(fd, &length);
        close(fd);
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
