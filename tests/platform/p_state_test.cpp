// The private state directory: where it lies, how it is made, and what is
// not taken for it.
#include "platform/p_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/test_support.h"

using test_support::RunInChild;
using test_support::TempDir;

namespace {

// XDG_STATE_HOME counts only when it is absolute; otherwise the directory
// lies below HOME. Either way it is made, with every directory on the way,
// for this user alone.
TEST(StateDirectory, LiesWhereTheVariablesSayAndIsMadePrivate) {
    struct Case {
        const char *what;
        const char *state_home;        // relative to the test's directory; null: unset
        bool relative;                 // XDG_STATE_HOME as given, not made absolute
        const char *expected;          // relative to the test's directory
        std::vector<std::string> made; // the directories made, the same way
    };
    const std::vector<std::string> below_home = {"home/.local", "home/.local/state",
                                                 "home/.local/state/quillane-setup"};
    const Case cases[] = {
        {"an absolute XDG_STATE_HOME",
         "xdg",
         false,
         "xdg/quillane-setup",
         {"xdg", "xdg/quillane-setup"}},
        {"a relative XDG_STATE_HOME", "xdg", true, "home/.local/state/quillane-setup", below_home},
        {"no XDG_STATE_HOME", nullptr, false, "home/.local/state/quillane-setup", below_home},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::filesystem::create_directory(dir / "home");
        const std::string expected = dir / c.expected;
        EXPECT_EQ(RunInChild([&] {
                      if (chdir(dir.path().c_str()) != 0)
                          _exit(1);
                      setenv("HOME", (dir / "home").c_str(), 1);
                      if (c.state_home == nullptr)
                          unsetenv("XDG_STATE_HOME");
                      else
                          setenv("XDG_STATE_HOME",
                                 c.relative ? c.state_home : (dir / c.state_home).c_str(), 1);
                      if (P_StateDirectoryPath() != expected)
                          _exit(2);
                      const int fd = P_OpenStateDirectory();
                      if (fd < 0)
                          _exit(3);
                      close(fd);
                  }),
                  0);
        // Each directory the program made is this user's alone.
        for (const std::string &made : c.made) {
            struct stat info;
            ASSERT_EQ(lstat((dir / made).c_str(), &info), 0) << made;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
            EXPECT_EQ(info.st_uid, geteuid()) << made;
        }
        if (c.relative) {
            EXPECT_FALSE(test_support::Exists(dir / "xdg")) << "the relative one was used";
        }
    }
}

// A state directory that others may enter, or a symbolic link on the way
// below HOME, is not used, and not opened without asking to make it either.
TEST(StateDirectory, IsNotUsedWhenOthersMayEnterOrALinkLeadsThere) {
    struct Case {
        const char *what;
        void (*make)(const TempDir &dir);
        int error;
    };
    const Case cases[] = {
        {"others may enter it",
         [](const TempDir &dir) {
             std::filesystem::create_directories(dir / "home/.local/state/quillane-setup");
             chmod((dir / "home/.local/state/quillane-setup").c_str(), 0755);
         },
         EPERM},
        {"it is a symbolic link",
         [](const TempDir &dir) {
             std::filesystem::create_directories(dir / "home/.local/state");
             std::filesystem::create_directory(dir / "elsewhere");
             chmod((dir / "elsewhere").c_str(), 0700);
             std::filesystem::create_directory_symlink(dir / "elsewhere",
                                                       dir / "home/.local/state/quillane-setup");
         },
         ELOOP},
        {"a directory on the way is a symbolic link",
         [](const TempDir &dir) {
             std::filesystem::create_directories(dir / "elsewhere/quillane-setup");
             chmod((dir / "elsewhere/quillane-setup").c_str(), 0700);
             std::filesystem::create_directories(dir / "home/.local");
             std::filesystem::create_directory_symlink(dir / "elsewhere",
                                                       dir / "home/.local/state");
         },
         ELOOP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make(dir);
        for (bool make : {true, false}) {
            EXPECT_EQ(RunInChild([&] {
                          setenv("HOME", (dir / "home").c_str(), 1);
                          unsetenv("XDG_STATE_HOME");
                          const int fd = P_OpenStateDirectory(make);
                          _exit(fd < 0 ? errno : 0);
                      }),
                      c.error)
                << (make ? "making" : "only opening");
        }
    }
}

} // namespace
