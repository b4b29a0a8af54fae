// Replacing a file's contents: a new copy renamed over it where that keeps
// everything about the file, a rewrite in place where a copy could not, a
// refusal where this user may not write, and a failure that leaves the old
// file intact.
#include "platform/p_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

using test_support::Exists;
using test_support::ReadFile;
using test_support::RunInChild;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// An unprivileged user and a group it is no member of. Root passes every
// permission check, so the cases about permissions run as this user.
constexpr uid_t user = 65534;
constexpr gid_t user_group = 65534;
constexpr gid_t other_group = 12345;

const std::string old_contents = "old settings\n";
const std::string new_contents = "new settings, rather longer than the old ones\n";

struct Outcome {
    ReplaceOutcome outcome;
    int error;
};

// A state directory of the test's own for `uid`: journals and locks go
// there, not into the home of whoever runs the tests.
std::string StateHomeFor(const TempDir &top, uid_t uid) {
    const std::string home = top / ("state-" + std::to_string(uid));
    std::filesystem::create_directories(home);
    EXPECT_EQ(chown(home.c_str(), uid, uid == 0 ? 0 : user_group), 0);
    return home;
}

// Replaces the file in a child running as `uid` (this process's own user
// when it is not root), with a file size limit when `size_limit` is set.
Outcome ReplaceAs(uid_t uid, const std::string &path, long size_limit = 0,
                  const std::string &contents = new_contents) {
    TempDir state;
    chmod(state.path().c_str(), 0755);
    const std::string state_home = StateHomeFor(state, uid);
    int status = RunInChild([&] {
        setenv("XDG_STATE_HOME", state_home.c_str(), 1);
        if (geteuid() == 0 && uid != 0) {
            if (setgroups(0, nullptr) != 0 || setresgid(user_group, user_group, user_group) != 0 ||
                setresuid(uid, uid, uid) != 0) {
                _exit(90);
            }
        }
        if (size_limit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {static_cast<rlim_t>(size_limit),
                                   static_cast<rlim_t>(size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ReplaceResult result = P_ReplaceFileContents(path.c_str(), contents);
        // The outcome and the error travel in the exit status.
        _exit(static_cast<int>(result.outcome) * 64 + (result.error & 63));
    });
    EXPECT_NE(status, 90) << "could not drop privileges";
    return {static_cast<ReplaceOutcome>(status / 64), status % 64};
}

struct stat StatOf(const std::string &path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Every entry of the directory but the given ones.
std::vector<std::string> Others(const std::string &dir, const std::vector<std::string> &known) {
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            found.push_back(name);
        }
    }
    return found;
}

// A directory the unprivileged user owns (or, with `writable` false, one of
// root's it may only enter), holding "f" with the old contents.
struct Place {
    TempDir top;
    std::string dir, file;
    explicit Place(bool writable = true) {
        chmod(top.path().c_str(), 0755);
        dir = top / "d";
        std::filesystem::create_directory(dir);
        if (writable) {
            EXPECT_EQ(chown(dir.c_str(), user, user_group), 0);
        }
        chmod(dir.c_str(), 0755);
        file = dir + "/f";
        WriteFile(file, old_contents);
    }
    void Own(uid_t uid, gid_t gid, mode_t mode) const {
        EXPECT_EQ(chown(file.c_str(), uid, gid), 0);
        EXPECT_EQ(chmod(file.c_str(), mode), 0);
    }
};

class ReplaceAsUser : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "files of other users and groups need root to set up";
        }
    }
};

// Files this user may not open for writing are left exactly as they were.
TEST_F(ReplaceAsUser, FilesThisUserMayNotWriteAreRefused) {
    struct Case {
        const char *what;
        uid_t owner;
        mode_t mode;
    };
    const Case cases[] = {
        {"its own read-only file", user, 0444},
        {"another user's file it may read", 0, 0644},
        {"another user's file it may not even read", 0, 0600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Place place;
        place.Own(c.owner, 0, c.mode);
        const ino_t inode = StatOf(place.file).st_ino;
        Outcome result = ReplaceAs(user, place.file);
        EXPECT_EQ(result.outcome, ReplaceOutcome::refused);
        EXPECT_EQ(result.error, EACCES);
        EXPECT_EQ(ReadFile(place.file), old_contents);
        EXPECT_EQ(StatOf(place.file).st_ino, inode);
        EXPECT_EQ(StatOf(place.file).st_uid, c.owner);
        EXPECT_EQ(StatOf(place.file).st_mode & 07777, c.mode);
        EXPECT_EQ(Others(place.dir, {"f"}), std::vector<std::string>{});
    }
}

// Where a new copy could not take the file's place without losing
// something, the file is rewritten in place and keeps its inode, links,
// owner, group and mode.
TEST_F(ReplaceAsUser, FilesACopyCouldNotReplaceAreRewrittenInPlace) {
    struct Case {
        const char *what;
        bool dir_writable;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool second_link;
        uid_t saver;
    };
    const Case cases[] = {
        {"a writable file in a directory it may not write", false, 0, 0, 0666, false, user},
        {"a file with a second hard link", true, user, user_group, 0644, true, user},
        {"a file of a group the copy could not be given", true, user, other_group, 0664, false,
         user},
        {"another user's file it may write, in its own directory", true, 0, 0, 0666, false, user},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Place place(c.dir_writable);
        place.Own(c.owner, c.group, c.mode);
        const std::string link = place.top / "link";
        if (c.second_link) {
            ASSERT_EQ(::link(place.file.c_str(), link.c_str()), 0);
        }
        const struct stat before = StatOf(place.file);
        Outcome result = ReplaceAs(c.saver, place.file);
        EXPECT_EQ(result.outcome, ReplaceOutcome::written) << result.error;
        EXPECT_EQ(ReadFile(place.file), new_contents);
        const struct stat after = StatOf(place.file);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        if (c.second_link) {
            EXPECT_EQ(ReadFile(link), new_contents);
        }
        EXPECT_EQ(Others(place.dir, {"f"}), std::vector<std::string>{});
    }
}

// A copy that can be given the file's owner and group takes its place as
// usual: root saving another user's file keeps its owner and group.
TEST_F(ReplaceAsUser, RootSavingAUsersFileKeepsOwnerAndGroupThroughTheRename) {
    Place place;
    place.Own(user, other_group, 0640);
    const ino_t inode = StatOf(place.file).st_ino;
    Outcome result = ReplaceAs(0, place.file);
    EXPECT_EQ(result.outcome, ReplaceOutcome::written) << result.error;
    EXPECT_EQ(ReadFile(place.file), new_contents);
    const struct stat after = StatOf(place.file);
    EXPECT_NE(after.st_ino, inode) << "rewritten in place, not replaced";
    EXPECT_EQ(after.st_uid, user);
    EXPECT_EQ(after.st_gid, other_group);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Others(place.dir, {"f"}), std::vector<std::string>{});
}

// A rewrite in place that fails part way puts the old contents back.
TEST_F(ReplaceAsUser, AFailedRewriteInPlaceRestoresTheOldContents) {
    Place place(false);
    place.Own(0, 0, 0666);
    // Room for the old contents and their journal, not for the new ones.
    Outcome result = ReplaceAs(user, place.file, 1024, std::string(4096, 'n'));
    EXPECT_EQ(result.outcome, ReplaceOutcome::failed);
    EXPECT_EQ(result.error, EFBIG);
    EXPECT_EQ(ReadFile(place.file), old_contents);
}

// A new file in a directory this user may not write is refused, as a file
// it may not open for writing is (a working directory of someone else's):
// nothing is created, and it is no failure.
TEST_F(ReplaceAsUser, ANewFileInADirectoryItMayNotWriteIsRefused) {
    Place place(false);
    const std::string path = place.dir + "/new.cfg";
    Outcome result = ReplaceAs(user, path);
    EXPECT_EQ(result.outcome, ReplaceOutcome::refused);
    EXPECT_EQ(result.error, EACCES);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(Others(place.dir, {"f"}), std::vector<std::string>{});
}

// A directory this user may write and search but not list cannot be opened
// to flush the rename: the new contents are in place all the same, and the
// save is no failure.
TEST_F(ReplaceAsUser, ADirectoryItMayNotListStillTakesTheNewCopy) {
    Place place;
    place.Own(user, user_group, 0644);
    ASSERT_EQ(chmod(place.dir.c_str(), 0300), 0);
    Outcome result = ReplaceAs(user, place.file);
    chmod(place.dir.c_str(), 0755);
    EXPECT_EQ(result.outcome, ReplaceOutcome::written) << result.error;
    EXPECT_EQ(ReadFile(place.file), new_contents);
    EXPECT_EQ(Others(place.dir, {"f"}), std::vector<std::string>{});
}

// A path whose state cannot be told for lack of permission is not taken for
// a new file.
TEST_F(ReplaceAsUser, AFileBehindADirectoryItMayNotSearchIsRefused) {
    Place place;
    const std::string closed = place.dir + "/closed";
    std::filesystem::create_directory(closed);
    WriteFile(closed + "/f", old_contents);
    chmod((closed + "/f").c_str(), 0640);
    chmod(closed.c_str(), 0700); // root's: the user may not look inside
    Outcome result = ReplaceAs(user, closed + "/f");
    EXPECT_EQ(result.outcome, ReplaceOutcome::refused);
    EXPECT_EQ(result.error, EACCES);
    EXPECT_EQ(ReadFile(closed + "/f"), old_contents);
    EXPECT_EQ(StatOf(closed + "/f").st_mode & 07777, 0640u);
}

// Leftovers of interrupted replaces of this file are this user's regular
// files of its marked temporary-name pattern; nothing else is removed, the
// names earlier versions gave their copies included (".default.cfg.backup"
// is one of them, and may be the user's own).
TEST_F(ReplaceAsUser, LeftoversOfInterruptedSavesAreRemoved) {
    Place place;
    place.Own(user, user_group, 0644);
    const std::vector<std::string> leftovers = {".f.quillane-setup~copy~Ab12Cd",
                                                ".f.quillane-setup~copy~zzzzzz"};
    for (const std::string &name : leftovers) {
        WriteFile(place.dir + "/" + name, "half");
        ASSERT_EQ(chown((place.dir + "/" + name).c_str(), user, user_group), 0);
    }
    // Not leftovers: another user's, the old pattern, another pattern,
    // another file's, a directory of the pattern.
    const std::vector<std::string> kept = {".f.quillane-setup~copy~Root12",
                                           ".f.backup",
                                           ".f.Ab12Cd",
                                           ".f.short",
                                           ".g.quillane-setup~copy~Ab12Cd",
                                           ".f.quillane-setup~copy~Dir123"};
    for (const std::string &name : kept) {
        if (name.find("Dir") != std::string::npos) {
            std::filesystem::create_directory(place.dir + "/" + name);
        } else {
            WriteFile(place.dir + "/" + name, "x");
        }
        if (name.find("Root") == std::string::npos) {
            ASSERT_EQ(chown((place.dir + "/" + name).c_str(), user, user_group), 0);
        }
    }
    Outcome result = ReplaceAs(user, place.file);
    EXPECT_EQ(result.outcome, ReplaceOutcome::written);
    std::vector<std::string> left = Others(place.dir, {"f"});
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// On a file system mounted read-only, neither an existing file nor a new
// one can be written, whoever saves: both are refused, as a file this user
// may not write is, and the old contents stay.
TEST(ReplaceFile, AReadOnlyFileSystemIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a file system needs root";
    }
    TempDir dir;
    const std::string existing = dir / "old.cfg", fresh = dir / "new.cfg";
    // The mount lives in a mount namespace of the child alone; what the
    // child finds travels in its exit status.
    const int status = RunInChild([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0) {
            _exit(90);
        }
        WriteFile(existing, old_contents);
        if (mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            _exit(90);
        }
        int failures = 0;
        for (const std::string &path : {existing, fresh}) {
            const ReplaceResult result = P_ReplaceFileContents(path.c_str(), new_contents);
            if (result.outcome != ReplaceOutcome::refused || result.error != EROFS) {
                failures |= path == existing ? 1 : 2;
            }
        }
        if (ReadFile(existing) != old_contents || Exists(fresh)) {
            failures |= 4;
        }
        _exit(failures);
    });
    // A container or chroot may forbid private mount namespaces; the
    // end-to-end disk tests skip there too.
    if (status == 90) {
        GTEST_SKIP() << "no private mount namespace here: cannot mount a read-only file system";
    }
    EXPECT_EQ(status & 1, 0) << "the existing file was not refused";
    EXPECT_EQ(status & 2, 0) << "the new file was not refused";
    EXPECT_EQ(status & 4, 0) << "the file system's contents changed";
}

// Two programs saving the same two files at once, over and over (with a
// pause between saves, as a person's would have): every save succeeds (none
// removes another's copy while it is written, and neither waits for the
// other in a ring), and the files are always one whole save's contents. One
// of the files has a second link, so that it is rewritten in place under its
// journal.
TEST(ReplaceFile, ProgramsSavingTheSameFilesAtOnceAllSucceed) {
    TempDir dir;
    const std::string first = dir / "main.cfg", second = dir / "extra.cfg";
    WriteFile(first, old_contents);
    WriteFile(second, old_contents);
    ASSERT_EQ(link(second.c_str(), (dir / "extra-link.cfg").c_str()), 0);
    constexpr int programs = 2, saves = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < programs; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0; i < saves; ++i) {
                const std::string contents = "saved by " + std::to_string(p) + " time " +
                                             std::to_string(i) + "\n" + std::string(2000, 'x');
                // The programs name the files in opposite orders: locked in
                // the order given, each would hold one and wait for the other.
                std::vector<FileReplacement> files = {{first, contents}, {second, contents}};
                if (p == 1) {
                    std::swap(files[0], files[1]);
                }
                P_ReplaceFiles(files);
                for (const FileReplacement &file : files) {
                    if (file.result.outcome != ReplaceOutcome::written) {
                        _exit(10 + file.result.error % 100);
                    }
                }
                const std::string seen = ReadFile(first);
                if (seen.size() != contents.size() || seen.compare(0, 9, "saved by ") != 0) {
                    _exit(2);
                }
                usleep(3000);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    }
    EXPECT_EQ(Others(dir.path(), {"main.cfg", "extra.cfg", "extra-link.cfg"}),
              std::vector<std::string>{});
}

// The files of one save are a pair: both new copies are written whole
// before either takes its file's place, so that a save cut short between
// leaves both files old, never one new and one old. The next save removes
// the copies that one left.
TEST(ReplaceFile, BothCopiesAreWrittenBeforeEitherIsRenamed) {
    TempDir dir;
    const std::string first = dir / "main.cfg", second = dir / "extra.cfg";
    WriteFile(first, old_contents);
    WriteFile(second, old_contents);
    const int status = RunInChild([&] {
        P_SetSaveStageHook([](SaveStage stage) {
            if (stage == SaveStage::copies_written) {
                raise(SIGKILL);
            }
        });
        std::vector<FileReplacement> files = {{first, new_contents}, {second, new_contents}};
        P_ReplaceFiles(files);
    });
    ASSERT_EQ(status, 128 + SIGKILL);
    EXPECT_EQ(ReadFile(first), old_contents);
    EXPECT_EQ(ReadFile(second), old_contents);
    const std::vector<std::string> copies = Others(dir.path(), {"main.cfg", "extra.cfg"});
    ASSERT_EQ(copies.size(), 2u);
    for (const std::string &copy : copies) {
        EXPECT_EQ(ReadFile(dir / copy), new_contents) << copy;
    }
    std::vector<FileReplacement> files = {{first, "again"}, {second, "again"}};
    P_ReplaceFiles(files);
    EXPECT_EQ(files[0].result.outcome, ReplaceOutcome::written);
    EXPECT_EQ(files[1].result.outcome, ReplaceOutcome::written);
    EXPECT_EQ(ReadFile(first), "again");
    EXPECT_EQ(Others(dir.path(), {"main.cfg", "extra.cfg"}), std::vector<std::string>{});
}

// Without the file's lock (no state directory to hold it in) a save cannot
// tell a copy that another program's save is still writing from a stale
// one: it saves all the same, and leaves every marked copy alone.
TEST(ReplaceFile, WithoutTheLockNoCopyIsRemoved) {
    TempDir dir, state;
    const std::string file = dir / "f", copy = dir / ".f.quillane-setup~copy~Ab12Cd";
    WriteFile(file, old_contents);
    WriteFile(copy, "half");
    std::filesystem::create_directory_symlink(dir.path(), state / "quillane-setup");
    EXPECT_EQ(RunInChild([&] {
                  setenv("XDG_STATE_HOME", state.path().c_str(), 1);
                  const ReplaceResult result = P_ReplaceFileContents(file.c_str(), new_contents);
                  _exit(result.outcome == ReplaceOutcome::written ? 0 : 1);
              }),
              0);
    EXPECT_EQ(ReadFile(file), new_contents);
    EXPECT_EQ(ReadFile(copy), "half");
}

TEST(ReplaceFile, ANewCopyKeepsTheModeAndFollowsLinks) {
    TempDir dir, elsewhere;
    WriteFile(elsewhere / "real", old_contents);
    chmod((elsewhere / "real").c_str(), 0640);
    std::filesystem::create_symlink(elsewhere / "real", dir / "link");
    ReplaceResult result = P_ReplaceFileContents((dir / "link").c_str(), new_contents);
    EXPECT_EQ(result.outcome, ReplaceOutcome::written);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_EQ(ReadFile(elsewhere / "real"), new_contents);
    EXPECT_EQ(StatOf(elsewhere / "real").st_mode & 07777, 0640u);
    EXPECT_EQ(Others(elsewhere.path(), {"real"}), std::vector<std::string>{});
}

// What is refused or fails leaves everything as it was, and no copy.
TEST(ReplaceFile, RefusalsAndFailures) {
    struct Case {
        const char *what;
        std::function<std::string(const TempDir &)> make; // gives the path
        ReplaceOutcome outcome;
        int error;
        long size_limit;
    };
    const std::vector<Case> cases = {
        {"a loop of symbolic links",
         [](const TempDir &d) {
             std::filesystem::create_symlink(d / "b", d / "a");
             std::filesystem::create_symlink(d / "a", d / "b");
             return d / "a";
         },
         ReplaceOutcome::refused, ELOOP, 0},
        {"a directory in the file's place",
         [](const TempDir &d) {
             std::filesystem::create_directory(d / "a");
             return d / "a";
         },
         ReplaceOutcome::failed, EISDIR, 0},
        {"a pipe in the file's place",
         [](const TempDir &d) {
             mkfifo((d / "a").c_str(), 0600);
             return d / "a";
         },
         ReplaceOutcome::failed, EINVAL, 0},
        {"a directory that does not exist", [](const TempDir &d) { return d / "none/a"; },
         ReplaceOutcome::failed, ENOENT, 0},
        {"a full disk",
         [](const TempDir &d) {
             WriteFile(d / "a", old_contents);
             return d / "a";
         },
         ReplaceOutcome::failed, EFBIG, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = c.make(dir);
        std::vector<std::string> before = Others(dir.path(), {});
        Outcome result = ReplaceAs(geteuid(), path, c.size_limit);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.error, c.error);
        std::vector<std::string> after = Others(dir.path(), {});
        EXPECT_EQ(after.size(), before.size()) << "a copy was left, or an entry lost";
        std::error_code loop;
        if (std::filesystem::is_regular_file(dir / "a", loop)) {
            EXPECT_EQ(ReadFile(dir / "a"), old_contents);
        }
    }
}

} // namespace
