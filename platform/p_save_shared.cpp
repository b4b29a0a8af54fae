// What the save is the same in on every system: the journal's bytes, the
// names the state directory keeps per file, the checksum and the stages a
// test may stop the save at.
#include <cstdio>
#include <cstring>

#include "platform/p_file.h"
#include "platform/p_journal.h"
#include "platform/p_state.h"

namespace {

constexpr char magic[8] = {'Q', 'S', 'J', 'R', 'N', 'L', '0', '1'};
constexpr size_t field_count = 8; // device ... path length
// 8 magic bytes plus 8 numbers of 8 bytes make 72, so the path begins at offset 72. The 8 added in
// the assertion below are the header checksum that follows the path.
constexpr size_t fixed_header = sizeof(magic) + field_count * 8;
static_assert(P_JOURNAL_MAX_BYTES ==
              P_JOURNAL_MAX_CONTENTS + fixed_header + P_JOURNAL_MAX_PATH + 8);

// Lowest byte first, whatever the machine's own order: 0x0102 is stored as 02 01 and six zero
// bytes.
void PutNumber(std::string &out, unsigned long long value) {
    for (int i = 0; i < 8; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// The caller makes sure that eight bytes exist from `at` on, as the indexing is unchecked. Without
// the cast to unsigned char, a byte such as 0x80 would be sign-extended where char is signed and
// set every higher bit.
unsigned long long GetNumber(const std::string &in, size_t at) {
    unsigned long long value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<size_t>(i)]);
    }
    return value;
}

// A journal names its file by an absolute path: "/..." here; on Windows a
// drive's path or a server's, "C:\..." or "\\server\...".
bool IsAbsolute(const std::string &path) {
#ifdef _WIN32
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    return drive || path.rfind("\\\\", 0) == 0;
#else
    // An empty path gives false here, since a std::string reads as '\0' at its own size.
    return path[0] == '/';
#endif
}

void (*stage_hook)(SaveStage) = nullptr;

} // namespace

void P_SetSaveStageHook(void (*hook)(SaveStage stage)) {
    stage_hook = hook;
}

void P_ReachedSaveStage(SaveStage stage) {
    if (stage_hook != nullptr) {
        stage_hook(stage);
    }
}

// 64-bit FNV-1a: the XOR comes before the multiplication, which wraps modulo 2^64. Journals store
// the result, so a change here makes existing ones fail to parse.
unsigned long long P_Checksum(const char *data, size_t size) {
    unsigned long long hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string P_LockName(unsigned long long device, unsigned long long inode) {
    char name[64];
    snprintf(name, sizeof(name), "lock-%llx-%llx", device, inode);
    return name;
}

std::string P_JournalName(unsigned long long device, unsigned long long inode) {
    char name[64];
    snprintf(name, sizeof(name), "journal-%llx-%llx", device, inode);
    return name;
}

std::string P_FormatJournal(const Journal &journal) {
    std::string out(magic, sizeof(magic));
    PutNumber(out, journal.device);
    PutNumber(out, journal.inode);
    PutNumber(out, journal.owner);
    PutNumber(out, journal.old_contents.size());
    PutNumber(out, P_Checksum(journal.old_contents.data(), journal.old_contents.size()));
    PutNumber(out, journal.new_length);
    PutNumber(out, journal.new_checksum);
    PutNumber(out, journal.path.size());
    out += journal.path;
    // Covers everything so far, magic and path included. The old contents stay outside it because
    // their own checksum is among the numbers.
    PutNumber(out, P_Checksum(out.data(), out.size()));
    out += journal.old_contents;
    return out;
}

bool P_ParseJournal(const std::string &bytes, Journal *journal) {
    // At least 72 + 8 = 80 bytes, so the magic and all eight numbers can be read in bounds.
    if (bytes.size() < fixed_header + 8 || memcmp(bytes.data(), magic, sizeof(magic)) != 0) {
        return false;
    }
    unsigned long long fields[field_count];
    for (size_t i = 0; i < field_count; ++i) {
        fields[i] = GetNumber(bytes, sizeof(magic) + 8 * i);
    }
    const unsigned long long old_length = fields[3], path_length = fields[7];
    // Bounding both lengths first keeps the sums below from wrapping round.
    if (path_length == 0 || path_length > P_JOURNAL_MAX_PATH ||
        old_length > P_JOURNAL_MAX_CONTENTS) {
        return false;
    }
    const size_t header = fixed_header + static_cast<size_t>(path_length);
    // The size must match exactly, so a cut or lengthened journal is refused: a path of 10 bytes
    // and contents of 100 need 72 + 10 + 8 + 100 = 190.
    if (bytes.size() != header + 8 + old_length) {
        return false;
    }
    if (GetNumber(bytes, header) != P_Checksum(bytes.data(), header)) {
        return false;
    }
    // Filled apart from the caller's journal, which stays untouched when a later check fails.
    Journal read;
    read.path = bytes.substr(fixed_header, static_cast<size_t>(path_length));
    read.old_contents = bytes.substr(header + 8);
    if (!IsAbsolute(read.path) || read.path.find('\0') != std::string::npos) {
        return false;
    }
    if (P_Checksum(read.old_contents.data(), read.old_contents.size()) != fields[4]) {
        return false;
    }
    read.device = fields[0];
    read.inode = fields[1];
    read.owner = fields[2];
    read.new_length = fields[5];
    read.new_checksum = fields[6];
    *journal = std::move(read);
    return true;
}
