// The save's Windows form: files replaced through a flushed copy that keeps
// the old file's protection, in place with a journal where a hard link
// would keep the old contents, the read-only mark and other programs'
// handles respected, kills at any moment leaving the old or the new
// contents, and the state directory in the local application data folder.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <io.h>
#include <memory>
#include <random>
#include <sddl.h>
#include <shlobj.h>
#include <string>
#include <vector>
#include <windows.h>

#include "platform/p_charset.h"
#include "platform/p_file.h"
#include "platform/p_journal.h"
#include "platform/p_state.h"
#include "support/test_support.h"

using test_support::ChildProcess;
using test_support::KillThisProcess;
using test_support::ReadFile;
using test_support::RunChildCase;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

const std::string old_contents = "old settings\n";
const std::string new_contents = "new settings, rather longer than the old ones\n";

std::wstring W(const std::string &text) {
    return P_Utf8ToWide(text);
}

struct Identity {
    unsigned long long volume = 0, index = 0;
    unsigned long links = 0;
};

Identity IdentityOf(const std::string &path) {
    Identity identity;
    HANDLE file =
        CreateFileW(W(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info)) {
        identity = {info.dwVolumeSerialNumber,
                    (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                        info.nFileIndexLow,
                    info.nNumberOfLinks};
    }
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return identity;
}

// The journals in the state directory.
std::vector<std::string> Journals() {
    std::vector<std::string> found;
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW(W(P_StateDirectoryPath() + "\\journal-*").c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            found.push_back(P_WideToUtf8(entry.cFileName));
        } while (FindNextFileW(listing, &entry));
        FindClose(listing);
    }
    return found;
}

// What the start-up restore reports for this run's file `path`.
std::string Restore(const TempDir &dir, const std::string &path) {
    const std::string report = dir / "report";
    FILE *out = _wfopen(W(report).c_str(), L"w");
    P_RestoreInterruptedSaves({path}, out);
    fclose(out);
    return ReadFile(report);
}

// A file with a second hard link, so that it is rewritten in place.
struct Linked {
    TempDir dir;
    std::string file = dir / "f.cfg", link = dir / "link.cfg";
    Linked() {
        WriteFile(file, old_contents);
        EXPECT_TRUE(CreateHardLinkW(W(link).c_str(), W(file).c_str(), nullptr));
    }
};

SaveStage stop_at;
void StopHere(SaveStage stage) {
    if (stage == stop_at) {
        KillThisProcess();
    }
}

// Saves args[1] over the file args[0], killed at the stage numbered args[2].
TEST_CHILD_CASE(SaveKilledAtAStage) {
    stop_at = static_cast<SaveStage>(std::stoi(args[2]));
    P_SetSaveStageHook(StopHere);
    P_ReplaceFileContents(args[0].c_str(), args[1]);
    return 0;
}

// The start-up restore for the file args[0], killed as it has emptied it.
TEST_CHILD_CASE(RestoreKilledAfterEmptying) {
    stop_at = SaveStage::restore_truncated;
    P_SetSaveStageHook(StopHere);
    P_RestoreInterruptedSaves({args[0]}, stderr);
    return 0;
}

// A save killed at each of its steps, then the next start: the old or the
// new contents, the restore reported where the file was torn, no journal
// left; for a copy, nothing of it left beside the file.
TEST(InterruptedSave, TheNextStartLeavesTheOldOrTheNewContents) {
    struct Case {
        SaveStage stage;
        bool linked; // rewritten in place (a journal) or through a copy
        const char *what;
        std::string after_restore;
        bool reported;
    };
    const Case cases[] = {
        {SaveStage::copies_written, false, "a copy written, not renamed", old_contents, false},
        {SaveStage::journal_written, true, "before the file was touched", old_contents, false},
        {SaveStage::target_truncated, true, "with the file emptied", old_contents, true},
        {SaveStage::target_written, true, "with the new contents flushed", new_contents, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Linked place;
        if (!c.linked) {
            DeleteFileW(W(place.link).c_str());
        }
        EXPECT_EQ(RunChildCase("SaveKilledAtAStage", {place.file, new_contents,
                                                      std::to_string(static_cast<int>(c.stage))}),
                  137);
        EXPECT_EQ(Journals().size(), c.linked ? 1u : 0u);
        const std::string report = Restore(place.dir, place.file);
        EXPECT_EQ(ReadFile(place.file), c.after_restore);
        if (c.linked) {
            EXPECT_EQ(ReadFile(place.link), c.after_restore);
        }
        EXPECT_EQ(report.find("Restored " + P_AbsoluteTarget(place.file)) != std::string::npos,
                  c.reported)
            << report;
        EXPECT_EQ(Journals(), std::vector<std::string>{});
        // The next save removes the copy the killed one left.
        EXPECT_EQ(P_ReplaceFileContents(place.file.c_str(), new_contents).outcome,
                  ReplaceOutcome::written);
        int entries = 0;
        for ([[maybe_unused]] const auto &entry :
             std::filesystem::directory_iterator(place.dir.path())) {
            ++entries;
        }
        EXPECT_EQ(entries, c.linked ? 3 : 2) << "f.cfg, the link and the report alone";
    }
}

// A restore cut short is done again at the next start.
TEST(InterruptedSave, ARestoreCutShortIsDoneAgain) {
    Linked place;
    RunChildCase(
        "SaveKilledAtAStage",
        {place.file, new_contents, std::to_string(static_cast<int>(SaveStage::target_truncated))});
    EXPECT_EQ(RunChildCase("RestoreKilledAfterEmptying", {place.file}), 137);
    EXPECT_EQ(ReadFile(place.file), "");
    EXPECT_NE(Restore(place.dir, place.file).find("Restored"), std::string::npos);
    EXPECT_EQ(ReadFile(place.file), old_contents);
    EXPECT_EQ(Journals(), std::vector<std::string>{});
}

// Saves the two contents args[1] and args[2] over the file args[0] in
// turn, for ever, until it is killed.
TEST_CHILD_CASE(SaveForEver) {
    for (int i = 0;; ++i) {
        P_ReplaceFileContents(args[0].c_str(), args[1 + i % 2]);
    }
}

// Kills at random moments of saves running one after the other, in place
// and through a copy: after the next start, the file always holds one of
// the two contents whole.
TEST(InterruptedSave, KillsAtRandomMomentsLeaveOneContentsWhole) {
    const std::string first = std::string(3000, 'a') + "\n", second = std::string(7000, 'b') + "\n";
    std::mt19937 random(23);
    for (bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "in place" : "through a copy");
        Linked place;
        if (!linked) {
            DeleteFileW(W(place.link).c_str());
        }
        WriteFile(place.file, first);
        int torn_before_restore = 0;
        for (int run = 0; run < 15; ++run) {
            ChildProcess saver("SaveForEver", {place.file, first, second});
            Sleep(150 + random() % 200); // the child's start, then some saves
            saver.Kill();
            saver.Wait();
            const std::string found = ReadFile(place.file);
            torn_before_restore += found != first && found != second;
            Restore(place.dir, place.file);
            const std::string restored = ReadFile(place.file);
            ASSERT_TRUE(restored == first || restored == second)
                << "run " << run << ": " << restored.size() << " bytes";
            // A kill while the journal was being written leaves its
            // incomplete copy (".new"), which no restore applies and the
            // next save of the file removes; no journal stays.
            for (const std::string &name : Journals()) {
                EXPECT_NE(name.find(".new"), std::string::npos) << "run " << run;
            }
        }
        EXPECT_EQ(P_ReplaceFileContents(place.file.c_str(), first).outcome,
                  ReplaceOutcome::written);
        EXPECT_EQ(Journals(), std::vector<std::string>{});
        printf("%s: 15 kills, %d torn until the restore, 0 after it\n",
               linked ? "in place" : "through a copy", torn_before_restore);
    }
}

// The read-only mark is a refusal with its reason, and stays as it was.
TEST(Replacing, AReadOnlyFileIsRefusedAndKeepsItsMark) {
    TempDir dir;
    const std::string file = dir / "default.cfg";
    WriteFile(file, old_contents);
    ASSERT_TRUE(SetFileAttributesW(W(file).c_str(), FILE_ATTRIBUTE_READONLY));
    const ReplaceResult result = P_ReplaceFileContents(file.c_str(), new_contents);
    EXPECT_EQ(result.outcome, ReplaceOutcome::refused);
    EXPECT_STREQ(result.why, P_READ_ONLY);
    EXPECT_EQ(ReadFile(file), old_contents);
    EXPECT_NE(GetFileAttributesW(W(file).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    SetFileAttributesW(W(file).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program holding the file open without sharing it: the save
// waits within its bound, goes on once the file is let go, and is refused
// with its reason when it never is.
struct Holder {
    HANDLE file;
    int waits = 0, let_go_after;
};
void WaitForHolder(void *data) {
    Holder *holder = static_cast<Holder *>(data);
    if (++holder->waits == holder->let_go_after && holder->file != INVALID_HANDLE_VALUE) {
        CloseHandle(holder->file);
        holder->file = INVALID_HANDLE_VALUE;
    }
    Sleep(5);
}

TEST(Replacing, AFileHeldByAnotherProgramIsWaitedForThenRefused) {
    struct Case {
        const char *what;
        DWORD share;      // what the holder lets others do
        int let_go_after; // waits; 0: never
        ReplaceOutcome outcome;
    };
    const Case cases[] = {
        {"opened by no other program", 0, -1, ReplaceOutcome::written},
        {"held without sharing, let go", 0, 20, ReplaceOutcome::written},
        {"held without sharing, never let go", 0, 0, ReplaceOutcome::refused},
        {"held for reading and writing, no replacing", FILE_SHARE_READ | FILE_SHARE_WRITE, 0,
         ReplaceOutcome::refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string file = dir / "default.cfg";
        WriteFile(file, old_contents);
        Holder holder{c.let_go_after < 0 ? INVALID_HANDLE_VALUE
                                         : CreateFileW(W(file).c_str(), GENERIC_READ, c.share,
                                                       nullptr, OPEN_EXISTING, 0, nullptr),
                      0, c.let_go_after};
        std::vector<FileReplacement> files = {{file, new_contents}};
        P_ReplaceFiles(files, WaitForHolder, &holder);
        if (holder.file != INVALID_HANDLE_VALUE) {
            CloseHandle(holder.file);
        }
        EXPECT_EQ(files[0].result.outcome, c.outcome);
        if (c.outcome == ReplaceOutcome::refused) {
            EXPECT_STREQ(files[0].result.why, P_FILE_IN_USE);
            EXPECT_GT(holder.waits, 1) << "the save waited before it gave up";
        }
        EXPECT_EQ(ReadFile(file),
                  c.outcome == ReplaceOutcome::written ? new_contents : old_contents);
    }
}

// A reader of the configuration (the tool's own, at start-up) lets other
// programs write, rename and remove the file meanwhile, which replacing it
// needs. (Wine refuses to rename over any file that is open, so the
// replace itself is not tried here.)
TEST(Replacing, AFileBeingReadMayBeReplacedByOthers) {
    TempDir dir;
    const std::string file = dir / "default.cfg";
    WriteFile(file, old_contents);
    bool not_regular = true;
    FILE *reading = P_OpenRegularFile(file.c_str(), &not_regular);
    ASSERT_NE(reading, nullptr);
    EXPECT_FALSE(not_regular);
    HANDLE replacer = CreateFileW(W(file).c_str(), GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(replacer, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(replacer);
    char line[64] = {};
    EXPECT_NE(fgets(line, sizeof(line), reading), nullptr);
    fclose(reading);
    EXPECT_EQ(std::string(line), old_contents);
}

// A file with a second hard link is rewritten in place: both names show
// the new contents, the file is the same one, and no journal is left.
TEST(Replacing, AFileWithASecondLinkIsRewrittenInPlace) {
    Linked place;
    const Identity before = IdentityOf(place.file);
    EXPECT_EQ(before.links, 2u);
    EXPECT_EQ(P_ReplaceFileContents(place.file.c_str(), new_contents).outcome,
              ReplaceOutcome::written);
    EXPECT_EQ(ReadFile(place.file), new_contents);
    EXPECT_EQ(ReadFile(place.link), new_contents);
    EXPECT_EQ(IdentityOf(place.file).index, before.index);
    EXPECT_EQ(Journals(), std::vector<std::string>{});
}

// The text form of a file's access list.
std::string AccessListOf(const std::string &path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(W(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return "<none>";
    }
    char *text = nullptr;
    std::string result = "<none>";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        result = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return result;
}

// A replaced file keeps its protection: the copy that takes its place is
// given the old file's access list before it is renamed.
TEST(Replacing, TheNewCopyKeepsTheOldFilesProtection) {
    TempDir dir;
    const std::string file = dir / "default.cfg";
    WriteFile(file, old_contents);
    // This user and everyone may read, only this user write, inherited
    // from nothing.
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
        "D:P(A;;FA;;;OW)(A;;FR;;;WD)", SDDL_REVISION_1, &wanted, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(wanted, &present, &dacl, &defaulted);
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t *>(W(file).c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(wanted);
    const std::string before = AccessListOf(file);
    ASSERT_NE(before.find("WD"), std::string::npos) << before;
    const Identity identity = IdentityOf(file);
    EXPECT_EQ(P_ReplaceFileContents(file.c_str(), new_contents).outcome, ReplaceOutcome::written);
    EXPECT_NE(IdentityOf(file).index, identity.index) << "replaced by a copy";
    EXPECT_EQ(AccessListOf(file), before);
    EXPECT_EQ(ReadFile(file), new_contents);
}

// Refusals and failures that leave everything as it was.
TEST(Replacing, RefusalsAndFailures) {
    TempDir dir;
    CreateDirectoryW(W(dir / "a directory").c_str(), nullptr);
    struct Case {
        const char *what;
        std::string path;
        ReplaceOutcome outcome;
        int error;
    };
    const Case cases[] = {
        {"a directory", dir / "a directory", ReplaceOutcome::failed, EISDIR},
        {"a folder that is not there", dir / "missing\\default.cfg", ReplaceOutcome::failed,
         ENOENT},
        {"a device", "NUL", ReplaceOutcome::failed, EINVAL},
        {"a new file", dir / "new.cfg", ReplaceOutcome::written, 0},
        {"a name with letters of other scripts",
         dir / "\xc3\xa9t\xc3\xa9 \xd0\xb8\xd0\xb3\xd1\x80\xd0\xb0.cfg", ReplaceOutcome::written,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ReplaceResult result = P_ReplaceFileContents(c.path.c_str(), new_contents);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.error, c.error);
    }
    EXPECT_EQ(ReadFile(dir / "new.cfg"), new_contents);
}

// Saves the files args[0] and args[1] args[2] times, naming them in the
// order args[3] says, each time with contents of its own (args[4] and the
// time); 0 when every save was written and read back whole.
TEST_CHILD_CASE(SavePairTimes) {
    for (int i = 0; i < std::stoi(args[2]); ++i) {
        const std::string contents =
            args[4] + " time " + std::to_string(i) + "\n" + std::string(2000, 'x');
        std::vector<FileReplacement> files = {{args[0], contents}, {args[1], contents}};
        if (args[3] == "reversed") {
            std::swap(files[0], files[1]);
        }
        P_ReplaceFiles(files);
        for (const FileReplacement &file : files) {
            if (file.result.outcome != ReplaceOutcome::written) {
                fprintf(stderr, "%s: %s\n", file.path.c_str(),
                        file.result.why != nullptr ? file.result.why : strerror(file.result.error));
                return 1;
            }
        }
        const std::string seen = ReadFile(args[0]);
        if (seen.size() != contents.size() || seen.compare(0, args[4].size(), args[4]) != 0) {
            return 2;
        }
        // A save under Wine takes 10 to 150 ms on a busy machine: a pause
        // lets the other program's waiting save in before the bound.
        Sleep(20);
    }
    return 0;
}

// Two programs saving the same pair of files at once, over and over, naming
// them in opposite orders: every save succeeds (one waits for the other's
// locks, never both for each other), and the files are always one whole
// save's contents. One file has a second link, so that it is rewritten in
// place under its journal.
TEST(Replacing, ProgramsSavingTheSameFilesAtOnceAllSucceed) {
    TempDir dir;
    const std::string first = dir / "default.cfg", second = dir / "extra.cfg";
    WriteFile(first, old_contents);
    WriteFile(second, old_contents);
    ASSERT_TRUE(CreateHardLinkW(W(dir / "extra-link.cfg").c_str(), W(second).c_str(), nullptr));
    ChildProcess one("SavePairTimes", {first, second, "12", "in order", "saved by one"});
    ChildProcess two("SavePairTimes", {first, second, "12", "reversed", "saved by two"});
    EXPECT_EQ(one.Wait(), 0);
    EXPECT_EQ(two.Wait(), 0);
    int entries = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 3) << "the two files and the link alone";
}

// Takes the lock args[0] and says whether it could.
TEST_CHILD_CASE(TakeTheLock) {
    const int state_fd = P_OpenStateDirectory();
    StateLock lock;
    return lock.TryTake(state_fd, args[0]) ? 0 : errno == EWOULDBLOCK ? 1 : 2;
}

// A lock is one program's at a time, and its file goes with it.
TEST(StateDirectory, ALockIsOneProgramsAtATime) {
    const int state_fd = P_OpenStateDirectory();
    ASSERT_GE(state_fd, 0);
    {
        StateLock lock;
        ASSERT_TRUE(lock.TryTake(state_fd, "lock-1-2"));
        EXPECT_EQ(RunChildCase("TakeTheLock", {"lock-1-2"}), 1);
    }
    EXPECT_EQ(RunChildCase("TakeTheLock", {"lock-1-2"}), 0);
    EXPECT_FALSE(test_support::Exists(P_StateDirectoryPath() + "\\lock-1-2"));
    _close(state_fd);
}

// Without a base of the tests' own, the state directory is quillane-setup
// in the user's local application data folder, this user's.
TEST(StateDirectory, LiesInTheLocalApplicationDataFolder) {
    const std::string tests_own = P_StateDirectoryPath();
    P_SetStateDirectoryBase("");
    wchar_t *folder = nullptr;
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder), S_OK);
    const std::string expected = P_WideToUtf8(folder) + "\\quillane-setup";
    CoTaskMemFree(folder);
    EXPECT_EQ(P_StateDirectoryPath(), expected);
    const int fd = P_OpenStateDirectory();
    EXPECT_GE(fd, 0);
    _close(fd);
    P_SetStateDirectoryBase(tests_own.substr(0, tests_own.rfind('\\')));
    EXPECT_EQ(P_StateDirectoryPath(), tests_own);
}

// A journal with valid checksums that does not belong to this run's file
// as it is now is reported and left alone.
TEST(PlantedJournal, IsNeverApplied) {
    struct Case {
        const char *what;
        void (*change)(Journal &journal, std::string &name);
        bool other_run_file;
    };
    const Case cases[] = {
        {"a target that is not this run's file", [](Journal &, std::string &) {}, true},
        {"another file index", [](Journal &journal, std::string &) { journal.inode += 1; }, false},
        {"another volume", [](Journal &journal, std::string &) { journal.device += 1; }, false},
        {"another owner of the file", [](Journal &journal, std::string &) { journal.owner += 1; },
         false},
        {"a name that is not its file's",
         [](Journal &, std::string &name) { name = "journal-1-2"; }, false},
        {"a name that is no journal's", [](Journal &, std::string &name) { name += "-x"; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Linked place;
        const int state_fd = P_OpenStateDirectory();
        ASSERT_GE(state_fd, 0);
        _close(state_fd);
        // A genuine journal of the file as a save writes it...
        const std::string genuine = P_AbsoluteTarget(place.file);
        ASSERT_EQ(RunChildCase("SaveKilledAtAStage",
                               {place.file, new_contents,
                                std::to_string(static_cast<int>(SaveStage::target_truncated))}),
                  137);
        ASSERT_EQ(Journals().size(), 1u);
        const std::string state = P_StateDirectoryPath() + "\\";
        std::string name = Journals()[0];
        Journal journal;
        ASSERT_TRUE(P_ParseJournal(ReadFile(state + name), &journal));
        EXPECT_EQ(journal.path, genuine);
        // ...changed in one thing, its checksums still right.
        DeleteFileW(W(state + name).c_str());
        c.change(journal, name);
        WriteFile(state + name, P_FormatJournal(journal));
        const std::string report =
            Restore(place.dir, c.other_run_file ? place.dir / "other.cfg" : place.file);
        EXPECT_EQ(ReadFile(place.file), "");
        EXPECT_NE(report.find("Not applying the journal"), std::string::npos) << report;
        EXPECT_EQ(Journals().size(), 1u);
        DeleteFileW(W(state + name).c_str());
    }
}

} // namespace
