// Feeds arbitrary journals to the start-up restore. A journal is outside
// input: torn by a crash, or planted. Whatever it holds, the file it names
// is changed only when the journal reads whole and names that very file,
// and then only to the old contents it holds.
//
// The first byte chooses how the rest is used: as the journal's bytes
// themselves, or as changes to a genuine journal of the file (pairs of a
// position and a byte to mix in, and a cut), so that journals that are
// nearly right are reached too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/p_file.h"
#include "platform/p_journal.h"
#include "platform/p_state.h"

namespace {
std::string dir, target, journal_path;
FILE *report; // the restore's lines, not wanted here
Journal genuine;
const std::string torn = "torn";

void RemoveDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void WriteFile(const std::string &path, const std::string &contents) {
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        abort();
    fwrite(contents.data(), 1, contents.size(), file);
    fclose(file);
}

std::string Contents(const std::string &path) {
    std::string out;
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        abort();
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        out.append(buffer, n);
    fclose(file);
    return out;
}

std::string Mutated(const uint8_t *data, size_t size) {
    std::string bytes = P_FormatJournal(genuine);
    size_t i = 0;
    for (; i + 2 < size; i += 2) {
        const size_t at = (static_cast<size_t>(data[i]) * 7u + data[i + 1]) % bytes.size();
        bytes[at] = static_cast<char>(bytes[at] ^ data[i + 1]);
    }
    if (i < size && data[i] != 0)
        bytes.resize(bytes.size() * data[i] / 256);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                          "/quillane-fuzz-journal-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        abort();
    dir = pattern;
    atexit(RemoveDirectory);
    setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    const int state_fd = P_OpenStateDirectory();
    if (state_fd < 0)
        abort();
    close(state_fd);
    target = dir + "/default.cfg";
    WriteFile(target, torn);
    struct stat info;
    if (stat(target.c_str(), &info) != 0)
        abort();
    genuine.path = P_AbsoluteTarget(target);
    genuine.device = info.st_dev;
    genuine.inode = info.st_ino;
    genuine.owner = info.st_uid;
    genuine.new_length = 12;
    genuine.new_checksum = 34;
    genuine.old_contents = "mouse_sensitivity 7\n";
    journal_path = P_StateDirectoryPath() + "/" + P_JournalName(info.st_dev, info.st_ino);
    report = fopen("/dev/null", "w");
    if (report == nullptr)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const std::string bytes = data[0] & 1
                                  ? Mutated(data + 1, size - 1)
                                  : std::string(reinterpret_cast<const char *>(data + 1), size - 1);
    Journal read;
    const bool whole = P_ParseJournal(bytes, &read);
    if (whole && P_FormatJournal(read) != bytes)
        abort(); // what reads back must be what was written
    WriteFile(target, torn);
    WriteFile(journal_path, bytes);
    chmod(journal_path.c_str(), 0600);
    P_RestoreInterruptedSaves({target}, report);
    const std::string after = Contents(target);
    if (after != torn) {
        if (!whole || read.path != genuine.path || read.device != genuine.device ||
            read.inode != genuine.inode || read.owner != genuine.owner ||
            after != read.old_contents)
            abort();
    }
    // A journal applied is removed; one left alone stays, unchanged.
    if (after != torn && access(journal_path.c_str(), F_OK) == 0)
        abort();
    unlink(journal_path.c_str());
    return 0;
}
