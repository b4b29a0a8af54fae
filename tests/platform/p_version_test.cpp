// The version check that chooses the games' default colour depth.
#include "platform/p_version.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>

#ifdef _WIN32
#include "platform/p_charset.h"
#endif

namespace {

#ifdef _WIN32

namespace fs = std::filesystem;

int Run(const std::string &command) {
    return _wsystem(P_Utf8ToWide(command).c_str());
}

// The probe program run under a name of its own, for which the Wine prefix
// is told to report a given Windows version (as a user's compatibility
// setting would): its exit status.
int ProbeAs(const char *version) {
    const std::string name = std::string("quillane-version-") + version + "-" +
                             std::to_string(std::random_device()()) + ".exe";
    const fs::path copy = fs::temp_directory_path() / name;
    fs::copy_file(QUILLANE_PLATFORM_PROBE, copy, fs::copy_options::overwrite_existing);
    const std::string key = "HKCU\\Software\\Wine\\AppDefaults\\" + name;
    EXPECT_EQ(Run("reg add \"" + key + "\" /v Version /d " + version + " /f >NUL"), 0);
    const int status = Run("\"" + copy.string() + "\" version");
    Run("reg delete \"" + key + "\" /f >NUL");
    fs::remove(copy);
    return status;
}

// The check reads the version the system really has: a program without a
// manifest that declares the newer systems would be told 6.2 by
// GetVersionEx, which would still pass, but an older system must not.
TEST(Version, TrueColourFromWindowsNtAboveVersion5) {
    struct Case {
        const char *version;
        int expected;
    } cases[] = {
        {"win2k", 0}, {"winxp", 0}, {"vista", 32}, {"win7", 32}, {"win81", 32}, {"win10", 32},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ProbeAs(c.version), c.expected) << c.version;
    }
    // The prefix's own setting, in this very process.
    EXPECT_TRUE(P_PrefersTrueColour());
}

#else

TEST(Version, LinuxHasNoPreferredDepth) {
    EXPECT_FALSE(P_PrefersTrueColour());
}

#endif

} // namespace
