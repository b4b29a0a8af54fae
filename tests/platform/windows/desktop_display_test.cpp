// The toolkit's SDL back end on Windows with the system operations the
// program hands it: SDL's own Windows driver with a real window, on a desktop
// of 1920 x 1080 at 144 pixels per inch whose keyboard has the German layout
// (windows_display.sh makes it: an X server for Wine, a Wine prefix).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <thread>

#include "app/su_system.h"
#include "glyphdeck/glyphdeck.h"
#include "glyphdeck/gd_system.h"
#include "glyphdeck/sdl/gd_sdl.h"
#include "platform/p_desktop.h"

namespace {

// The places of keys whose German characters differ from the US ones. (The
// keys of the letters beyond ASCII, such as ß and ü, have no Windows key code
// under Wine: its layout is told from the X keyboard, and these it does not
// match.)
TEST(GermanLayout, TheCharacterAtAKeysPlaceIsTheLayouts) {
    struct Case {
        int scancode;
        unsigned character;
    };
    const Case cases[] = {
        {0x15, 'z'}, {0x2C, 'y'}, {0x1B, '+'}, {0x35, '-'}, {0x10, 'q'}, {0x02, '1'},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(P_LayoutCharacter(c.scancode), c.character) << c.scancode;
    }
}

// The screen's density is the desktop's: the large font from 144 up.
TEST(ScreenDensity, IsTheDesktopsAndChoosesTheLargeFont) {
    EXPECT_EQ(P_ScreenDpi(), 144);
    SU_UseSystemOps();
    _putenv_s("SDL_VIDEODRIVER", "windib");
    _putenv_s("GLYPHDECK_FONT", "");
    GD_UseBackend(&gd_sdl_backend);
    ASSERT_EQ(GD_Start(), 1) << SDL_GetError();
    EXPECT_EQ(GD_CurrentFont().w, 16u);
    EXPECT_EQ(GD_CurrentFont().h, 32u);
    const SDL_Surface *screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 1280);
    EXPECT_EQ(screen->h, 800);
    GD_Stop();
    GD_UseBackend(nullptr);
    GD_SetSystemOps(nullptr);
}

// A window of SDL's Windows driver, with the program's system operations.
class SdlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        SU_UseSystemOps();
        _putenv_s("SDL_VIDEODRIVER", "windib");
        _putenv_s("GLYPHDECK_FONT", "normal");
        GD_UseBackend(&gd_sdl_backend);
        ASSERT_EQ(GD_Start(), 1) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_GT(SDL_GetWMInfo(&info), 0);
        window_ = info.window;
        // What opening the window queued is taken first.
        GD_InputEvent event{};
        while (gd_sdl_backend.next_event(&event) != 0) {
        }
    }
    void TearDown() override {
        GD_Stop();
        GD_UseBackend(nullptr);
        GD_SetSystemOps(nullptr);
    }

    // Waits as the main loop does with no time-out: until the back end says
    // what ended it. Gives the number of passes.
    int WaitForever() {
        int passes = 1;
        while (gd_sdl_backend.wait(watched_, watched_count_, -1) == GD_WAIT_TIMEOUT) {
            ++passes;
        }
        return passes;
    }

    HWND window_ = nullptr;
    GD_Watched watched_[1] = {};
    int watched_count_ = 0;
};

// The window's key press ends a wait that blocked on the message queue (no
// polling slices), and the key comes with its place and the layout's
// character, as it does on X.
TEST_F(SdlWindow, AKeyEndsABlockingWaitWithItsPlaceAndTheLayoutsCharacter) {
    constexpr int z_place = 0x15; // the US "y"
    std::thread typist([this] {
        Sleep(200);
        PostMessageW(window_, WM_KEYDOWN, 'Y', (z_place << 16) | 1);
        PostMessageW(window_, WM_KEYUP, 'Y', (z_place << 16) | 0xC0000001u);
    });
    const WaitStats before = GD_GetWaitStats();
    const int passes = WaitForever();
    typist.join();
    const WaitStats after = GD_GetWaitStats();
    EXPECT_LE(passes, 2) << "the wait woke without input";
    EXPECT_EQ(after.polling_waits, before.polling_waits) << "it polled instead of blocking";
    EXPECT_GE(after.blocking_waits, before.blocking_waits + 1);

    GD_SetUnicodeInput(0);
    GD_InputEvent event{};
    bool pressed = false;
    for (int i = 0; i < 20 && !pressed; ++i) {
        while (!pressed && gd_sdl_backend.next_event(&event) != 0) {
            pressed = event.type == GD_EventType::Key && event.key.pressed != 0;
        }
        if (!pressed) {
            gd_sdl_backend.wait(nullptr, 0, 50);
        }
    }
    GD_SetUnicodeInput(1);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(event.key.scancode, z_place);
    EXPECT_EQ(event.key.symbol, 'z');
    EXPECT_EQ(event.code, 'z');
}

// An event handle that another thread sets (as a socket's does) ends the
// wait, marked ready.
TEST_F(SdlWindow, AWatchedEventEndsTheWait) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    watched_[0] = GD_Watched{event, 0};
    watched_count_ = 1;
    std::thread setter([event] {
        Sleep(100);
        SetEvent(event);
    });
    EXPECT_EQ(WaitForever(), 1);
    setter.join();
    EXPECT_EQ(watched_[0].ready, 1);
    CloseHandle(event);
}

} // namespace
