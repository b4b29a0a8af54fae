// Changes to the program's environment, as the C runtime, SDL and started
// programs see them.
#include "platform/p_environment.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "platform/p_charset.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

struct FreeDeleter {
    void operator()(void *p) const { free(p); }
};

// The variable as the narrow runtime hands it over, in UTF-8.
std::string Get(const char *name) {
    const char *value = getenv(name);
    if (value == nullptr) {
        return "<unset>";
    }
    std::unique_ptr<char, FreeDeleter> utf8(P_ConvertToUtf8(value, P_ConsoleCharset().c_str()));
    return utf8.get();
}

// The exit status of a child process of the system's shell that checks the
// variable holds `value` (is not set, for null): 0 when it does.
int ChildSees(const char *name, const char *value) {
#ifdef _WIN32
    const std::string command =
        value != nullptr
            ? std::string("if \"%") + name + "%\"==\"" + value + "\" (exit 0) else (exit 1)"
            : std::string("if defined ") + name + " (exit 1) else (exit 0)";
    return _wsystem(P_Utf8ToWide(command).c_str());
#else
    const std::string command = value != nullptr
                                    ? std::string("test \"$") + name + "\" = '" + value + "'"
                                    : std::string("test -z \"${") + name + "+set}\"";
    return WEXITSTATUS(system(command.c_str()));
#endif
}

TEST(Environment, SetAndUnsetReachTheRuntimeAndChildren) {
    {
        // The texts given need not outlive the call.
        std::string name = "QUILLANE_ENVIRONMENT_TEST", value = "Jos\xc3\xa9 Vorl";
        P_SetEnvironment(name.c_str(), value.c_str());
        value.assign(value.size(), 'x');
    }
    EXPECT_EQ(Get("QUILLANE_ENVIRONMENT_TEST"), "Jos\xc3\xa9 Vorl");
    EXPECT_EQ(ChildSees("QUILLANE_ENVIRONMENT_TEST", "Jos\xc3\xa9 Vorl"), 0);
    P_SetEnvironment("QUILLANE_ENVIRONMENT_TEST", "second");
    EXPECT_EQ(Get("QUILLANE_ENVIRONMENT_TEST"), "second");
    P_UnsetEnvironment("QUILLANE_ENVIRONMENT_TEST");
    EXPECT_EQ(Get("QUILLANE_ENVIRONMENT_TEST"), "<unset>");
    EXPECT_EQ(ChildSees("QUILLANE_ENVIRONMENT_TEST", nullptr), 0);
    // Unsetting what is not set changes nothing.
    P_UnsetEnvironment("QUILLANE_ENVIRONMENT_TEST");
    EXPECT_EQ(Get("QUILLANE_ENVIRONMENT_TEST"), "<unset>");
}

// The video driver setting reaches SDL this way.
TEST(Environment, SdlStartsTheDriverSet) {
    const char *kept = getenv("SDL_VIDEODRIVER");
    const std::string old = kept != nullptr ? kept : "";
    P_SetEnvironment("SDL_VIDEODRIVER", "no-such-driver");
    EXPECT_NE(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    P_SetEnvironment("SDL_VIDEODRIVER", "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    char name[32] = {};
    EXPECT_STREQ(SDL_VideoDriverName(name, sizeof(name)), "dummy");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (kept != nullptr) {
        P_SetEnvironment("SDL_VIDEODRIVER", old.c_str());
    } else {
        P_UnsetEnvironment("SDL_VIDEODRIVER");
    }
}

} // namespace
