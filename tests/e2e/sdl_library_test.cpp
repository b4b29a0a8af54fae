// The SDL 1.2 library the program really runs on. CI runs the end-to-end
// tests a second time with the loader pointed at sdl12-compat (SDL 1.2 on
// SDL 2) and names its folder in QUILLANE_EXPECT_SDL_DIR, so that a run that
// silently fell back to the classic library shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "e2e/session.h"

using e2e::Session;
using test_support::ReadFile;

namespace {

// The files of the process's mappings whose name starts with `prefix`.
std::vector<std::string> MappedLibraries(pid_t pid, const std::string &prefix) {
    std::istringstream maps(ReadFile("/proc/" + std::to_string(pid) + "/maps"));
    std::vector<std::string> found;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t path = line.find('/');
        if (path == std::string::npos) {
            continue;
        }
        const std::filesystem::path file = line.substr(path);
        if (file.filename().string().rfind(prefix, 0) == 0 &&
            std::find(found.begin(), found.end(), file.string()) == found.end()) {
            found.push_back(file.string());
        }
    }
    return found;
}

TEST(SdlLibrary, TheProgramRunsOnTheLibraryTheLoaderWasPointedAt) {
    Session s;
    s.Start({"-game", "vorl"});
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    const std::vector<std::string> sdl = MappedLibraries(s.pid(), "libSDL-1.2.so");
    ASSERT_EQ(sdl.size(), 1u) << ReadFile("/proc/" + std::to_string(s.pid()) + "/maps");
    if (const char *expected = getenv("QUILLANE_EXPECT_SDL_DIR")) {
        EXPECT_EQ(std::filesystem::path(sdl[0]).parent_path(),
                  std::filesystem::canonical(expected));
        // sdl12-compat runs on SDL 2.
        EXPECT_EQ(MappedLibraries(s.pid(), "libSDL2-2.0.so").size(), 1u);
    }
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    s.Keys({"Return"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
}

} // namespace
