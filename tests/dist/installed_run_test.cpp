// The installed program run from its install, through each game's link, as
// the desktop's menu starts it: the link chooses the game, the game is
// looked for beside the program, and F1 opens an installed help page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "dist/dist_support.h"
#include "e2e/session.h"

namespace fs = std::filesystem;
using dist::Family;
using dist::LinkName;
using e2e::Session;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// An install into a scratch prefix and a session that runs a game's link
// from it, with a browser stand-in that records the address it is asked to
// open.
class InstalledSession {
  public:
    explicit InstalledSession(const Family &family) : session_("quillane-setup", false) {
        auto installed = dist::Install(prefix_.path());
        EXPECT_EQ(installed.status, 0) << installed.out << installed.err;
        session_.UseProgram(prefix_ / ("bin/" + LinkName(family)));
        WriteFile(opener_ / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$RECORD/address.tmp\"\n"
                                        "mv \"$RECORD/address.tmp\" \"$RECORD/address\"\n");
        chmod((opener_ / "xdg-open").c_str(), 0755);
        const char *path = getenv("PATH");
        session_.SetEnv("PATH=" + opener_.path() + ":" +
                        (path != nullptr ? path : "/usr/bin:/bin"));
    }
    const TempDir &prefix() const { return prefix_; }
    Session &session() { return session_; }

  private:
    TempDir prefix_, opener_;
    Session session_;
};

class InstalledRun : public ::testing::TestWithParam<Family> {};

TEST_P(InstalledRun, TheLinkChoosesItsGameWhichIsLookedForBesideTheProgram) {
    const Family &family = GetParam();
    InstalledSession installed(family);
    // The game, where a packager puts it: beside the setup tool.
    const std::string game = installed.prefix() / (std::string("bin/quillane-") + family.match);
    WriteFile(game, e2e::fake_game);
    chmod(game.c_str(), 0755);
    Session &s = installed.session();
    s.Start();

    ASSERT_TRUE(s.WaitFor(family.menu_launch)) << s.Report();
    const std::string title = std::string("Quillane ") + family.title + " Setup ver";
    EXPECT_NE(s.Screen().find(" " + title), std::string::npos) << s.Screen();
    EXPECT_EQ(s.WindowName().rfind(title, 0), 0u) << s.WindowName();
    EXPECT_EQ(s.Screen().find("Select game"), std::string::npos);

    s.Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    EXPECT_EQ(ReadFile(s.record() / "args"), "@" + (s.temp() / "quillane.rsp") + "\n");
}

INSTANTIATE_TEST_SUITE_P(Games, InstalledRun, ::testing::ValuesIn(dist::families),
                         [](const auto &info) { return std::string(info.param.title); });

TEST(InstalledHelp, F1OpensAnInstalledPageThatExists) {
    InstalledSession installed(dist::families[2]);
    Session &s = installed.session();
    s.Start();
    ASSERT_TRUE(s.WaitFor(dist::families[2].menu_launch)) << s.Report();
    s.Keys({"F1"});
    const std::string recorded = s.record() / "address";
    for (int i = 0; i < 750 && !fs::exists(recorded); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(recorded)) << s.Report();
    const std::string page = installed.prefix() / (std::string(dist::help_dir) + "/setup.html");
    EXPECT_EQ(ReadFile(recorded), "file://" + page);
    EXPECT_TRUE(fs::is_regular_file(page));
}

} // namespace
