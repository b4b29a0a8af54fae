// Saves in place cut short at each step, and the restore at the next start:
// the file is always the old or the new contents, and a journal is applied
// only when everything about it is right.
#include "platform/p_journal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/p_file.h"
#include "platform/p_state.h"
#include "support/test_support.h"

using test_support::ReadFile;
using test_support::RunInChild;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

const std::string old_contents = "old settings\n";
const std::string new_contents = "new settings, rather longer than the old ones\n";

SaveStage stop_at;
void StopHere(SaveStage stage) {
    if (stage == stop_at) {
        raise(SIGKILL);
    }
}

// A file with a second hard link (so that it is rewritten in place) and a
// state directory of its own.
struct Linked {
    TempDir dir;
    std::string file = dir / "f.cfg", state_home = dir / "state";
    test_support::ScopedEnv state_env{"XDG_STATE_HOME", state_home.c_str()};
    Linked() {
        WriteFile(file, old_contents);
        EXPECT_EQ(link(file.c_str(), (dir / "link.cfg").c_str()), 0);
    }
    std::string state() const { return state_home + "/quillane-setup"; }
    std::vector<std::string> Journals() const {
        std::vector<std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(state())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("journal-", 0) == 0) {
                found.push_back(name);
            }
        }
        return found;
    }
    // The start-up restore, in a child; what it reported.
    std::string Restore() const {
        const std::string report = dir / "report";
        RunInChild([&] {
            FILE *out = fopen(report.c_str(), "w");
            P_RestoreInterruptedSaves({file}, out);
            fclose(out);
        });
        return ReadFile(report);
    }
};

// A save killed at each step leaves its journal; the next start puts the
// old contents back where the new ones are not whole, says so, and removes
// the journal.
TEST(InterruptedSave, TheNextStartLeavesTheOldOrTheNewContents) {
    struct Case {
        SaveStage stage;
        const char *what;
        std::string after_restore;
        bool reported;
    };
    const Case cases[] = {
        {SaveStage::journal_written, "before the file was touched", old_contents, false},
        {SaveStage::target_truncated, "with the file emptied", old_contents, true},
        {SaveStage::target_written, "with the new contents flushed", new_contents, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Linked place;
        stop_at = c.stage;
        EXPECT_EQ(RunInChild([&] {
                      P_SetSaveStageHook(StopHere);
                      P_ReplaceFileContents(place.file.c_str(), new_contents);
                  }),
                  128 + SIGKILL);
        EXPECT_EQ(place.Journals().size(), 1u);
        const std::string report = place.Restore();
        EXPECT_EQ(ReadFile(place.file), c.after_restore);
        EXPECT_EQ(ReadFile(place.dir / "link.cfg"), c.after_restore);
        EXPECT_EQ(report.find("Restored " + place.file) != std::string::npos, c.reported) << report;
        EXPECT_EQ(place.Journals(), std::vector<std::string>{});
    }
}

// A restore cut short is done again at the next start.
TEST(InterruptedSave, ARestoreCutShortIsDoneAgain) {
    Linked place;
    stop_at = SaveStage::target_truncated;
    RunInChild([&] {
        P_SetSaveStageHook(StopHere);
        P_ReplaceFileContents(place.file.c_str(), new_contents);
    });
    stop_at = SaveStage::restore_truncated;
    EXPECT_EQ(RunInChild([&] {
                  P_SetSaveStageHook(StopHere);
                  P_RestoreInterruptedSaves({place.file}, stderr);
              }),
              128 + SIGKILL);
    EXPECT_EQ(ReadFile(place.file), "");
    EXPECT_NE(place.Restore().find("Restored"), std::string::npos);
    EXPECT_EQ(ReadFile(place.file), old_contents);
    EXPECT_EQ(place.Journals(), std::vector<std::string>{});
}

// Without a state directory that journals may go into, a file that can
// only be rewritten in place is refused, untouched.
TEST(InterruptedSave, WithoutAJournalTheRewriteInPlaceIsRefused) {
    Linked place;
    std::filesystem::create_directories(place.state_home);
    std::filesystem::create_directory_symlink(place.dir.path(), place.state());
    const ReplaceResult result = P_ReplaceFileContents(place.file.c_str(), new_contents);
    EXPECT_EQ(result.outcome, ReplaceOutcome::refused);
    EXPECT_STREQ(result.why, P_NO_JOURNAL);
    EXPECT_EQ(ReadFile(place.file), old_contents);
}

// The journal of a save that is still running (its lock held) is that
// save's own: another program's start leaves it alone, and says so.
TEST(InterruptedSave, ASaveStillRunningIsNotRestored) {
    Linked place;
    stop_at = SaveStage::target_truncated;
    RunInChild([&] {
        P_SetSaveStageHook(StopHere);
        P_ReplaceFileContents(place.file.c_str(), new_contents);
    });
    struct stat info;
    ASSERT_EQ(stat(place.file.c_str(), &info), 0);
    const int state_fd = P_OpenStateDirectory();
    ASSERT_GE(state_fd, 0);
    StateLock lock;
    ASSERT_TRUE(lock.TryTake(state_fd, P_LockName(info.st_dev, info.st_ino)));
    const std::string report = place.Restore();
    EXPECT_NE(report.find("Not applying the journal"), std::string::npos) << report;
    EXPECT_NE(report.find("a save of its file is still running"), std::string::npos) << report;
    EXPECT_EQ(ReadFile(place.file), "");
    EXPECT_EQ(place.Journals().size(), 1u);
    lock.Release();
    close(state_fd);
    EXPECT_NE(place.Restore().find("Restored"), std::string::npos);
    EXPECT_EQ(ReadFile(place.file), old_contents);
}

// Journals with valid checksums that must still never be applied; each is
// reported and left where it is.
TEST(PlantedJournal, IsNeverApplied) {
    struct Case {
        const char *what;
        // Changes the setting: the journal, the state directory, or what
        // the restore is told this run's files are.
        std::function<void(Linked &, Journal &)> before;
        std::function<void(Linked &, const std::string &journal_path)> after;
        bool other_run_file;
        // The restore finds the state directory below HOME (place.dir/home)
        // rather than through XDG_STATE_HOME.
        bool from_home = false;
    };
    auto nothing = [](Linked &, const std::string &) {};
    const std::vector<Case> cases = {
        {"a journal of another owner", [](Linked &, Journal &) {},
         [](Linked &, const std::string &path) { ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0); },
         false},
        {"a journal others may read", [](Linked &, Journal &) {},
         [](Linked &, const std::string &path) { chmod(path.c_str(), 0644); }, false},
        {"a state directory others may enter", [](Linked &, Journal &) {},
         [](Linked &place, const std::string &) { chmod(place.state().c_str(), 0755); }, false},
        {"a state directory that is a symbolic link", [](Linked &, Journal &) {},
         [](Linked &place, const std::string &) {
             std::filesystem::rename(place.state(), place.dir / "real-state");
             std::filesystem::create_directory_symlink(place.dir / "real-state", place.state());
         },
         false},
        {"a directory above it that is a symbolic link", [](Linked &, Journal &) {},
         [](Linked &place, const std::string &) {
             std::filesystem::create_directories(place.dir / "home/.local");
             chmod((place.dir / "home").c_str(), 0700);
             chmod((place.dir / "home/.local").c_str(), 0700);
             std::filesystem::create_directory_symlink(place.state_home,
                                                       place.dir / "home/.local/state");
         },
         false, true},
        {"a target that is not this run's file", [](Linked &, Journal &) {}, nothing, true},
        {"a file path that is now a symbolic link to the same file", [](Linked &, Journal &) {},
         [](Linked &place, const std::string &) {
             std::filesystem::remove(place.file);
             std::filesystem::create_symlink("link.cfg", place.file);
         },
         false},
        {"another inode", [](Linked &, Journal &journal) { journal.inode += 1; }, nothing, false},
        {"a journal whose name is not its file's", [](Linked &, Journal &) {},
         [](Linked &place, const std::string &path) {
             std::filesystem::rename(path, place.state() + "/journal-1-2");
         },
         false},
        {"another owner of the file", [](Linked &, Journal &journal) { journal.owner += 1; },
         nothing, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.what == std::string("a journal of another owner") && geteuid() != 0) {
            continue; // another user's journal needs root to set up
        }
        Linked place;
        const int state_fd = P_OpenStateDirectory();
        ASSERT_GE(state_fd, 0);
        close(state_fd);
        struct stat info;
        ASSERT_EQ(stat(place.file.c_str(), &info), 0);
        Journal journal;
        journal.path = P_AbsoluteTarget(place.file);
        journal.device = info.st_dev;
        journal.inode = info.st_ino;
        journal.owner = info.st_uid;
        journal.new_length = new_contents.size();
        journal.new_checksum = P_Checksum(new_contents.data(), new_contents.size());
        journal.old_contents = "planted settings\n";
        c.before(place, journal);
        const std::string journal_path =
            place.state() + "/" + P_JournalName(info.st_dev, info.st_ino);
        WriteFile(journal_path, P_FormatJournal(journal));
        chmod(journal_path.c_str(), 0600);
        c.after(place, journal_path);
        WriteFile(place.file, "torn");
        std::string report;
        const std::string report_path = place.dir / "report";
        RunInChild([&] {
            if (c.from_home) {
                unsetenv("XDG_STATE_HOME");
                setenv("HOME", (place.dir / "home").c_str(), 1);
            }
            FILE *out = fopen(report_path.c_str(), "w");
            P_RestoreInterruptedSaves({c.other_run_file ? place.dir / "other.cfg" : place.file},
                                      out);
            fclose(out);
        });
        report = ReadFile(report_path);
        EXPECT_EQ(ReadFile(place.file), "torn");
        EXPECT_NE(report.find("Not "), std::string::npos) << report;
        EXPECT_EQ(place.Journals().size(), 1u);
    }
}

TEST(Journal, ReadsBackWhatWasWrittenAndNothingTorn) {
    Journal journal;
    journal.path = "/home/player/default.cfg";
    journal.device = 2049;
    journal.inode = 1234567;
    journal.owner = 1000;
    journal.new_length = 10;
    journal.new_checksum = 99;
    journal.old_contents = old_contents;
    const std::string bytes = P_FormatJournal(journal);
    Journal read;
    ASSERT_TRUE(P_ParseJournal(bytes, &read));
    EXPECT_EQ(read.path, journal.path);
    EXPECT_EQ(read.inode, journal.inode);
    EXPECT_EQ(read.old_contents, old_contents);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(P_ParseJournal(bytes.substr(0, cut), &read)) << cut;
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string flipped = bytes;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x40);
        // The header's checksum covers every field, the old contents' the rest.
        EXPECT_FALSE(P_ParseJournal(flipped, &read)) << at;
    }
}

} // namespace
