// The toolkit's one choice of back end: SDL unless GLYPHDECK_BACKEND names
// another, and "sdl" insists on it.
#include "glyphdeck/gd_video.h"
#include "glyphdeck/gd_null_backend.h"
#include "glyphdeck/sdl/gd_sdl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets GLYPHDECK_BACKEND (none: unsets it) for the life of the object.
class BackendVariable {
  public:
    explicit BackendVariable(const char *value) {
        if (const char *old = std::getenv("GLYPHDECK_BACKEND")) {
            saved_ = old;
        }
        if (value != nullptr) {
            setenv("GLYPHDECK_BACKEND", value, 1);
        } else {
            unsetenv("GLYPHDECK_BACKEND");
        }
    }
    ~BackendVariable() {
        if (saved_) {
            setenv("GLYPHDECK_BACKEND", saved_->c_str(), 1);
        } else {
            unsetenv("GLYPHDECK_BACKEND");
        }
    }

  private:
    std::optional<std::string> saved_;
};

TEST(BackendChoice, SdlUnlessAnotherIsNamed) {
    for (const char *value : {static_cast<const char *>(nullptr), "sdl", "", "SDL", "nonesuch"}) {
        BackendVariable set(value);
        EXPECT_EQ(GD_SelectBackend(), &gd_sdl_backend) << (value != nullptr ? value : "(unset)");
    }
    EXPECT_STREQ(gd_sdl_backend.name, "sdl");
}

#if !defined(_WIN32)
// The terminal back end lives in a library above the toolkit's: the choice
// takes it only once a program has offered it, and then as the one asked
// for (the null back end stands in for it here). The Windows build has no
// terminal back end and always chooses the window
// (windows/gd_select_windows_test.cpp).
TEST(BackendChoice, TheTerminalOnlyOnceOffered) {
    BackendVariable set("terminal");
    EXPECT_EQ(GD_SelectBackend(), &gd_sdl_backend);
    EXPECT_FALSE(GD_IsTerminalBackend(&gd_sdl_backend));
    EXPECT_FALSE(GD_IsTerminalBackend(nullptr));

    GD_OfferTerminalBackend(&gd_null_backend);
    EXPECT_EQ(GD_SelectBackend(), &gd_null_backend);
    EXPECT_TRUE(GD_IsTerminalBackend(&gd_null_backend));
    EXPECT_FALSE(GD_IsTerminalBackend(&gd_sdl_backend));
    {
        BackendVariable insist("sdl");
        EXPECT_EQ(GD_SelectBackend(), &gd_sdl_backend);
    }

    GD_OfferTerminalBackend(nullptr);
    EXPECT_EQ(GD_SelectBackend(), &gd_sdl_backend);
    EXPECT_FALSE(GD_IsTerminalBackend(&gd_null_backend));
}
#endif

TEST(BackendChoice, TheStartUsesTheBackEndItWasGiven) {
    BackendVariable set("sdl");
    GD_UseBackend(&gd_sdl_backend);
    ASSERT_EQ(GD_Start(), 1);
    EXPECT_EQ(GD_CurrentBackend(), &gd_sdl_backend);
    EXPECT_EQ(GD_StartFailureHint(), nullptr);
    GD_Stop();
    GD_UseBackend(nullptr);
}

} // namespace
