// Saving and reading as a user meets them when the disk is full or a path
// is no file: a message box that names the file and the reason, the user
// left where they were, the old settings intact.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "e2e/session.h"
#include "platform/p_file.h"
#include "platform/p_journal.h"
#include "platform/p_state.h"

using e2e::ReadFile;
using e2e::Session;
using test_support::Exists;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

const std::string old_settings = "mouse_sensitivity 7\n";
const std::vector<std::string> launch_keys = {"Down", "Down", "Down",  "Down",
                                              "Down", "Down", "Return"};

// A small file system of this test's own, holding the main configuration
// file with the old settings. It lives in a mount namespace of this test
// process (inherited by the X server and the program), so nothing outside
// sees it.
class PrivateDisk {
  public:
    PrivateDisk() {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
            return;
        }
        mounted_ = true;
        WriteFile(config(), old_settings);
    }
    ~PrivateDisk() {
        if (mounted_) {
            umount2(dir_.path().c_str(), MNT_DETACH);
        }
    }
    std::string config() const { return dir_ / "main.cfg"; }

  protected:
    TempDir dir_;
    bool mounted_ = false;
};

// The private file system filled up.
class FullDisk : public PrivateDisk {
  public:
    FullDisk() {
        if (!mounted_) {
            return;
        }
        // Fill what is left.
        int fd = open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);
    }
    bool mounted() const { return mounted_; }
    const std::string &directory() const { return dir_.path(); }
    // The entries in the file system besides the main file and the filler.
    std::vector<std::string> Others() const {
        std::vector<std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(dir_.path())) {
            const std::string name = entry.path().filename().string();
            if (name != "main.cfg" && name != "filler") {
                found.push_back(name);
            }
        }
        return found;
    }
};

// The private file system mounted read-only.
class ReadOnlyDisk : public PrivateDisk {
  public:
    ReadOnlyDisk() {
        if (!mounted_) {
            return;
        }
        read_only_ =
            mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    bool mounted() const { return mounted_ && read_only_; }
    std::string extra() const { return dir_ / "extra.cfg"; }

  private:
    bool read_only_ = false;
};

TEST(SaveFailures, AFullDiskOnQuittingShowsTheFileAndTheReasonAndNoStillQuits) {
    FullDisk disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << "a file system of the test's own needs root";
    }
    Session s;
    s.Start({"-config", disk.config()});
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor(disk.config() + ": No space left on device")) << s.Report();
    EXPECT_NE(s.Screen().find("The settings could not be saved:"), std::string::npos);
    EXPECT_TRUE(s.Running());
    // Closing the box returns to the dialog, whose "No" quits without saving.
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("No space left on device", false)) << s.Report();
    EXPECT_NE(s.Screen().find("Exiting setup."), std::string::npos) << s.Report();
    s.Keys({"Down", "Return"});
    EXPECT_EQ(s.Wait(), 0);
    EXPECT_EQ(ReadFile(disk.config()), old_settings);
    EXPECT_EQ(disk.Others(), std::vector<std::string>{}) << "a half-written copy was left";
}

TEST(SaveFailures, AFullDiskOnLaunchingDoesNotStartTheGame) {
    FullDisk disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << "a file system of the test's own needs root";
    }
    Session s;
    s.Start({"-config", disk.config()});
    ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
    s.Keys(launch_keys);
    ASSERT_TRUE(s.WaitFor(disk.config() + ": No space left on device")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("No space left on device", false)) << s.Report();
    EXPECT_NE(s.Screen().find("Main Menu"), std::string::npos);
    EXPECT_TRUE(s.Running());
    EXPECT_FALSE(Exists(s.record() / "args")) << "the game must not start";
    EXPECT_FALSE(Exists(s.temp() / "quillane.rsp"));
    EXPECT_EQ(ReadFile(disk.config()), old_settings);
}

// Settings on a file system mounted read-only cannot be saved: the box
// names each file and the reason. On quitting the user may go back to the
// dialog or quit without saving; on launching, go back to the menu or start
// the game with the settings already on disk.
TEST(SaveFailures, AReadOnlyFileSystemShowsTheBoxWithBothChoices) {
    ReadOnlyDisk disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << "a file system of the test's own needs root";
    }
    const std::string shown = disk.config() + ": Read-only file system";
    for (bool quitting : {true, false}) {
        SCOPED_TRACE(quitting ? "quitting" : "launching");
        Session s;
        s.Start({"-config", disk.config(), "-extraconfig", disk.extra()});
        ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
        const std::vector<std::string> open_box =
            quitting ? std::vector<std::string>{"Escape", "Return"} : launch_keys;
        s.Keys(open_box);
        ASSERT_TRUE(s.WaitFor(shown)) << s.Report();
        EXPECT_NE(s.Screen().find("Settings not saved"), std::string::npos);
        EXPECT_NE(s.Screen().find(disk.extra() + ": Read-only file system"), std::string::npos);
        // "Go back" is first.
        s.Keys({"Return"});
        ASSERT_TRUE(s.WaitFor(shown, false)) << s.Report();
        EXPECT_NE(s.Screen().find(quitting ? "Exiting setup." : "Main Menu"), std::string::npos)
            << s.Report();
        EXPECT_TRUE(s.Running());
        EXPECT_FALSE(Exists(s.record() / "args"));
        EXPECT_FALSE(Exists(s.temp() / "quillane.rsp"));
        // Again (the focus is still on what opened the box), now taking the
        // second choice.
        s.Keys({"Return"});
        ASSERT_TRUE(s.WaitFor(shown)) << s.Report();
        s.Keys({"Down", "Return"});
        EXPECT_EQ(s.Wait(), 0) << s.Report();
        EXPECT_EQ(Exists(s.record() / "args"), !quitting) << s.Report();
        EXPECT_NE(s.Err().find("Not saving " + disk.config() + ": Read-only file system\n"),
                  std::string::npos)
            << s.Report();
        EXPECT_EQ(ReadFile(disk.config()), old_settings);
        EXPECT_FALSE(Exists(disk.extra()));
        EXPECT_TRUE(std::filesystem::is_empty(s.temp().path()));
    }
}

// A read-only file of the player's own (the program run as an ordinary
// user: root may write any file) is named in the box on quitting and on
// each launch: from the menu, the start window, the level warp and the join
// window. Going back leaves the user where they were, nothing started;
// going on quits, or starts the game with the settings on disk.
TEST(SaveFailures, APlayersReadOnlyFileShowsTheBoxOnQuittingAndOnEveryLaunch) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "running the program as another user needs root";
    }
    constexpr uid_t player = 65534;
    constexpr gid_t player_group = 65534;
    const std::vector<std::string> down7 = {"Down", "Down", "Down", "Down",
                                            "Down", "Down", "Down", "Return"};
    std::vector<std::string> down8 = down7;
    down8.insert(down8.begin(), "Down");
    std::vector<std::string> to_join = down8;
    for (const char *key :
         {"Return", "1", "2", "7", "period", "0", "period", "0", "period", "1", "Return"}) {
        to_join.push_back(key);
    }
    struct Case {
        const char *what;
        std::vector<std::string> open_window; // from the main menu
        std::vector<std::string> save;        // what saves, there
        std::vector<std::string> again;       // what saves once back there
        const char *back_in;                  // what the screen shows after going back
        bool launches;
    };
    const std::vector<Case> cases = {
        {"quitting", {}, {"Escape", "Return"}, {"Return"}, "Exiting setup.", false},
        {"launching from the menu", {}, launch_keys, {"Return"}, "Main Menu", true},
        {"starting a network game", down7, {"F10"}, {"F10"}, "Start multiplayer game", true},
        {"warping to a level", {"F2"}, {"F10"}, {"F10"}, "Level Warp", true},
        {"joining a network game", to_join, {"F10"}, {"F10"}, "Join multiplayer game", true},
    };
    const std::string shown = "default.cfg: Permission denied";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.RunAs(player, player_group);
        const std::string file = s.work() / "default.cfg";
        WriteFile(file, old_settings);
        ASSERT_EQ(chown(file.c_str(), player, player_group), 0);
        ASSERT_EQ(chmod(file.c_str(), 0444), 0);
        s.Start();
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        if (!c.open_window.empty()) {
            s.Keys(c.open_window);
            ASSERT_TRUE(s.WaitFor(c.back_in)) << s.Report();
        }
        s.Keys(c.save);
        ASSERT_TRUE(s.WaitFor(shown)) << s.Report();
        EXPECT_NE(s.Screen().find("Settings not saved"), std::string::npos);
        EXPECT_NE(s.Screen().find(c.launches ? "Start the game" : "Quit without saving"),
                  std::string::npos)
            << s.Report();
        // "Go back" is first.
        s.Keys({"Return"});
        ASSERT_TRUE(s.WaitFor(shown, false)) << s.Report();
        EXPECT_NE(s.Screen().find(c.back_in), std::string::npos) << s.Report();
        EXPECT_TRUE(s.Running());
        EXPECT_FALSE(Exists(s.record() / "args"));
        EXPECT_TRUE(std::filesystem::is_empty(s.temp().path()));
        // Again, now taking the second choice.
        s.Keys(c.again);
        ASSERT_TRUE(s.WaitFor(shown)) << s.Report();
        s.Keys({"Down", "Return"});
        EXPECT_EQ(s.Wait(), 0) << s.Report();
        EXPECT_EQ(Exists(s.record() / "args"), c.launches) << s.Report();
        EXPECT_NE(s.Err().find("Not saving default.cfg: Permission denied\n"), std::string::npos)
            << s.Report();
        EXPECT_EQ(ReadFile(file), old_settings);
        EXPECT_EQ(std::filesystem::status(file).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                      std::filesystem::perms::others_read);
        // The extra file, the player's to write, was saved.
        EXPECT_TRUE(Exists(s.work() / "quillane-vorl.cfg"));
        EXPECT_TRUE(std::filesystem::is_empty(s.temp().path()));
    }
}

// Another program saving the same files holds their lock: the save waits
// up to 2 s with the screen painted and keys read, then says so, and the
// program still answers keys.
TEST(SaveFailures, ASaveHeldPastTheLockBoundIsReportedAndKeysStillWork) {
    Session s;
    WriteFile(s.work() / "default.cfg", old_settings);
    const std::string state = s.home() / ".local/state/quillane-setup";
    std::filesystem::create_directories(state);
    chmod((s.home() / ".local").c_str(), 0700);
    chmod((s.home() / ".local/state").c_str(), 0700);
    chmod(state.c_str(), 0700);
    struct stat info;
    ASSERT_EQ(stat((s.work() / "default.cfg").c_str(), &info), 0);
    char name[64];
    snprintf(name, sizeof(name), "/lock-%llx-%llx", static_cast<unsigned long long>(info.st_dev),
             static_cast<unsigned long long>(info.st_ino));
    const int lock = open((state + name).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("Waiting for another program")) << s.Report();
    s.Keys({"Escape", "Return"}); // read, and swallowed
    ASSERT_TRUE(s.WaitFor("default.cfg: another program is saving this file")) << s.Report();
    EXPECT_EQ(s.Screen().find("Waiting for another program"), std::string::npos);
    EXPECT_EQ(ReadFile(s.work() / "default.cfg"), old_settings);
    // The extra file was not held: it was saved.
    EXPECT_TRUE(Exists(s.work() / "quillane-vorl.cfg"));
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("another program is saving", false)) << s.Report();
    EXPECT_NE(s.Screen().find("Exiting setup."), std::string::npos) << s.Report();
    s.Keys({"Down", "Return"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    close(lock);
}

// A save in place cut short (its journal left, the file torn) is undone
// when the program starts next, before the settings are read, and the
// restore is reported on standard error.
TEST(SaveFailures, ASaveCutShortIsUndoneAtTheNextStart) {
    Session s;
    const std::string file = s.work() / "default.cfg";
    WriteFile(file, "mouse_sensitivity 1");
    ASSERT_EQ(link(file.c_str(), (s.work() / "second-name.cfg").c_str()), 0);
    const std::string state = s.home() / ".local/state/quillane-setup";
    std::filesystem::create_directories(state);
    for (const std::string &dir : {s.home() / ".local", s.home() / ".local/state", state}) {
        chmod(dir.c_str(), 0700);
    }
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    Journal journal;
    journal.path = P_AbsoluteTarget(file);
    journal.device = info.st_dev;
    journal.inode = info.st_ino;
    journal.owner = info.st_uid;
    journal.new_length = 100;
    journal.new_checksum = 1;
    journal.old_contents = "mouse_sensitivity 8\n";
    const std::string journal_path = state + "/" + P_JournalName(info.st_dev, info.st_ino);
    WriteFile(journal_path, P_FormatJournal(journal));
    chmod(journal_path.c_str(), 0600);
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    EXPECT_NE(s.Err().find("Restored " + journal.path + ": a save of it was cut short\n"),
              std::string::npos)
        << s.Report();
    EXPECT_EQ(ReadFile(s.work() / "second-name.cfg"), journal.old_contents);
    EXPECT_FALSE(Exists(journal_path));
    // The restored value is the one read: saving writes it back.
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    s.Keys({"Return"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    EXPECT_NE(ReadFile(file).find("mouse_sensitivity             8\n"), std::string::npos)
        << ReadFile(file);
}

// A file of the user's that earlier versions would have taken for one of
// their copies is never removed.
TEST(SaveFailures, AUsersOwnBackupSurvivesSaves) {
    Session s;
    WriteFile(s.work() / ".default.cfg.backup", old_settings);
    for (int run = 0; run < 2; ++run) {
        s.Start();
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        s.Keys({"Escape"});
        ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
        s.Keys({"Return"});
        EXPECT_EQ(s.Wait(), 0) << s.Report();
    }
    EXPECT_TRUE(Exists(s.work() / "default.cfg"));
    EXPECT_EQ(ReadFile(s.work() / ".default.cfg.backup"), old_settings);
}

// A response file that cannot be written whole would give the game only
// some of its arguments: the launch stops before anything is saved.
TEST(SaveFailures, AResponseFileOnAFullDiskDoesNotStartTheGame) {
    FullDisk disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << "a file system of the test's own needs root";
    }
    Session s;
    s.SetEnv("TEMP=" + disk.directory());
    s.Start({"-some", "arguments"});
    ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
    s.Keys(launch_keys);
    ASSERT_TRUE(s.WaitFor("could not be written: No space left on device.")) << s.Report();
    EXPECT_TRUE(s.Running());
    EXPECT_FALSE(Exists(s.record() / "args")) << "the game must not start";
    EXPECT_FALSE(Exists(s.work() / "default.cfg"));
    EXPECT_EQ(disk.Others(), std::vector<std::string>{}) << "the response file was left";
}

// A pipe or a device named as the configuration file neither hangs the
// start-up nor keeps it reading: it is read as a missing file.
TEST(SaveFailures, APipeOrADeviceAsConfigurationFileIsReadAsMissing) {
    TempDir dir;
    mkfifo((dir / "pipe").c_str(), 0600);
    for (const std::string &path : {dir / "pipe", std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        Session s;
        s.Start({"-config", path});
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        EXPECT_NE(s.Err().find("Not reading " + path + ": not a regular file\n"), std::string::npos)
            << s.Report();
        // Saving to it is a failure the user is told about.
        s.Keys({"Escape"});
        ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
        s.Keys({"Return"});
        ASSERT_TRUE(s.WaitFor(path + ": not a regular file")) << s.Report();
    }
}

} // namespace
