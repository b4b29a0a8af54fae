// The gamepad page of the real program with a controller SDL really reads:
// a FIFO named by SDL_JOYSTICK_DEVICE, fed the kernel's joystick event
// records, with its counts set through SDL_LINUX_JOYSTICK.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/session.h"
#include "e2e/terminal_session.h"

using e2e::ReadFile;
using e2e::Session;
using e2e::Setting;
using e2e::SettingIn;
using e2e::TerminalSession;

namespace {

const char pad_name[] = "Test Pad";

// The controller below is read by classic SDL 1.2 only: SDL 2 finds its
// controllers through the kernel's event devices and never opens a FIFO.
const char no_fifo_controller[] = "sdl12-compat does not read a FIFO as a controller";

// The controller of a session in a window or in a terminal. Its writing end
// is opened (read-write, which never blocks) before the program starts and
// held to the end: SDL waits for a writer when it starts its joystick
// subsystem.
class FifoController {
  public:
    template <typename AnySession> FifoController(AnySession &s, const char *counts) {
        const std::string path = s.work() / pad_name;
        if (mkfifo(path.c_str(), 0600) != 0) {
            ADD_FAILURE() << "mkfifo " << path;
        }
        fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            ADD_FAILURE() << "open " << path;
        }
        // Relative to the program's working directory: SDL reports the
        // name as given.
        s.SetEnv(std::string("SDL_JOYSTICK_DEVICE=") + pad_name);
        s.SetEnv(std::string("SDL_LINUX_JOYSTICK='") + pad_name + "' " + counts);
    }
    ~FifoController() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    void Axis(int number, int value) { Send(JS_EVENT_AXIS, number, value); }
    // A press and a release of a button.
    void Press(int number) {
        Hold(number);
        Release(number);
    }
    // A button held down, then let go: controllers that are polled see a
    // press only while the button is down at a poll.
    void Hold(int number) { Send(JS_EVENT_BUTTON, number, 1); }
    void Release(int number) { Send(JS_EVENT_BUTTON, number, 0); }

  private:
    void Send(int type, int number, int value) {
        js_event e{};
        e.time = ++time_;
        e.value = static_cast<__s16>(value);
        e.type = static_cast<__u8>(type);
        e.number = static_cast<__u8>(number);
        ASSERT_EQ(write(fd_, &e, sizeof e), static_cast<ssize_t>(sizeof e));
    }
    int fd_ = -1;
    __u32 time_ = 1000;
};

// Both configuration files of Vorl: the switch lies in the main one, the
// rest of the joystick's settings in the extra one.
std::string Saved(const Session &s) {
    return ReadFile(s.work() / "default.cfg") + "\n" + ReadFile(s.work() / "quillane-vorl.cfg");
}

void ChooseController(Session &s) {
    e2e::WriteFile(s.work() / "default.cfg", "use_joystick 1\n");
    e2e::WriteFile(s.work() / "quillane-vorl.cfg", "joystick_index 0\n");
}

// The Enter key by the name each session types it with.
const char *EnterKey(const Session &) {
    return "Return";
}
const char *EnterKey(const TerminalSession &) {
    return "Enter";
}

// From the main menu to the gamepad page, in a window or in a terminal.
template <typename AnySession> void OpenPage(AnySession &s) {
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"Down", "Down", "Down", "Down", EnterKey(s)});
    ASSERT_TRUE(s.WaitFor("Gamepad/Joystick configuration")) << s.Report();
}

// Escape closes the page, Escape again asks, Enter says yes.
template <typename AnySession> void SaveAndQuit(AnySession &s) {
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Gamepad/Joystick configuration", false)) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Save settings?")) << s.Report();
    s.Keys({EnterKey(s)});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
}

TEST(GamepadPage, AnUnknownControllerIsCalibratedAndSaved) {
    if (e2e::OnSdl12Compat()) {
        GTEST_SKIP() << no_fifo_controller;
    }
    Session s;
    FifoController pad(s, "2 0 0");
    s.Start({"-game", "vorl"});
    OpenPage(s);
    ASSERT_TRUE(s.WaitFor("Controller        None set")) << s.Report();
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("Center the D-pad or joystick,")) << s.Report();
    pad.Press(1);
    ASSERT_TRUE(s.WaitFor("Push the D-pad or joystick up,")) << s.Report();
    EXPECT_EQ(s.Out().find("Unknown joystick 'Test Pad' with 2 axes, 2 buttons, 0 hats\n"
                           "Please consider sending in details about your gamepad!\n"),
              s.Out().find("Unknown joystick"))
        << s.Report();
    EXPECT_NE(s.Out().find("Unknown joystick"), std::string::npos) << s.Report();
    // Up is the positive end of axis 1; button 0 is not the one pressed.
    pad.Axis(1, 30000);
    pad.Press(0);
    pad.Press(1);
    ASSERT_TRUE(s.WaitFor("Push the D-pad or joystick to the")) << s.Report();
    // Left is the positive end of axis 0.
    pad.Axis(1, 0);
    pad.Axis(0, 28000);
    pad.Press(1);
    ASSERT_TRUE(s.WaitFor("Gamepad/Joystick calibration", false)) << s.Report();
    EXPECT_NE(s.Screen().find("Controller        Test Pad"), std::string::npos) << s.Report();
    EXPECT_NE(s.Screen().find("Forward/backward  AXIS #1"), std::string::npos) << s.Report();
    EXPECT_NE(s.Screen().find("Turn left/right   AXIS #0"), std::string::npos) << s.Report();
    SaveAndQuit(s);
    const std::string saved = Saved(s);
    EXPECT_EQ(Setting(saved, "use_joystick"), "1") << saved;
    EXPECT_EQ(Setting(saved, "joystick_index"), "0");
    EXPECT_EQ(Setting(saved, "joystick_y_axis"), "1");
    EXPECT_EQ(Setting(saved, "joystick_y_invert"), "1");
    EXPECT_EQ(Setting(saved, "joystick_x_axis"), "0");
    EXPECT_EQ(Setting(saved, "joystick_x_invert"), "1");
    EXPECT_EQ(Setting(saved, "joystick_strafe_axis"), "-1");
}

TEST(GamepadPage, AHatIsCalibratedInBothDirections) {
    if (e2e::OnSdl12Compat()) {
        GTEST_SKIP() << no_fifo_controller;
    }
    Session s;
    // SDL feeds hat 0 from the device's axes 2 (across) and 3 (up and down).
    FifoController pad(s, "2 1 0");
    s.Start({"-game", "vorl"});
    OpenPage(s);
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("Center the D-pad or joystick,")) << s.Report();
    pad.Press(0);
    ASSERT_TRUE(s.WaitFor("Push the D-pad or joystick up,")) << s.Report();
    EXPECT_NE(s.Out().find("Unknown joystick 'Test Pad' with 2 axes, 2 buttons, 1 hats\n"),
              std::string::npos)
        << s.Report();
    pad.Axis(3, -32767);
    pad.Press(0);
    ASSERT_TRUE(s.WaitFor("Push the D-pad or joystick to the")) << s.Report();
    pad.Axis(3, 0);
    pad.Axis(2, 32767);
    pad.Press(0);
    ASSERT_TRUE(s.WaitFor("Gamepad/Joystick calibration", false)) << s.Report();
    EXPECT_NE(s.Screen().find("Forward/backward  HAT #0 (vertical)"), std::string::npos)
        << s.Report();
    EXPECT_NE(s.Screen().find("Turn left/right   HAT #0 (horizontal)"), std::string::npos)
        << s.Report();
    SaveAndQuit(s);
    const std::string saved = Saved(s);
    EXPECT_EQ(Setting(saved, "joystick_y_axis"), std::to_string(0x20200)) << saved;
    EXPECT_EQ(Setting(saved, "joystick_y_invert"), "0");
    EXPECT_EQ(Setting(saved, "joystick_x_axis"), std::to_string(0x20100));
    EXPECT_EQ(Setting(saved, "joystick_x_invert"), "1");
}

TEST(GamepadPage, OneAxisIsCalibratedFromTheCentre) {
    if (e2e::OnSdl12Compat()) {
        GTEST_SKIP() << no_fifo_controller;
    }
    Session s;
    FifoController pad(s, "2 0 0");
    ChooseController(s);
    s.Start({"-game", "vorl"});
    OpenPage(s);
    ASSERT_TRUE(s.WaitFor("Controller        Test Pad")) << s.Report();
    s.Keys({"Down", "Down", "Return"}); // turn left/right
    ASSERT_TRUE(s.WaitFor("Center the D-pad or joystick,")) << s.Report();
    // Axis 0 rests off centre when the centre is confirmed: it is passed
    // over, though it stays the furthest out.
    pad.Axis(0, 30000);
    pad.Press(1);
    ASSERT_TRUE(s.WaitFor("Push the D-pad or joystick to the")) << s.Report();
    pad.Axis(1, -20000);
    pad.Press(1);
    ASSERT_TRUE(s.WaitFor("Gamepad/Joystick calibration", false)) << s.Report();
    EXPECT_NE(s.Out().find("Ignoring uncentered joystick axis #0: 30000\n"), std::string::npos)
        << s.Report();
    EXPECT_NE(s.Screen().find("Turn left/right   AXIS #1"), std::string::npos) << s.Report();
    // Escape in a second calibration keeps what the first stored.
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("Center the D-pad or joystick,")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Gamepad/Joystick calibration", false)) << s.Report();
    SaveAndQuit(s);
    const std::string saved = Saved(s);
    EXPECT_EQ(Setting(saved, "joystick_x_axis"), "1") << saved;
    EXPECT_EQ(Setting(saved, "joystick_x_invert"), "0");
    EXPECT_EQ(Setting(saved, "joystick_y_axis"), "1");
}

TEST(GamepadPage, WithoutAControllerTheDetectionSaysSo) {
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator("/dev/input", ignored)) {
        GTEST_SKIP() << "this machine has input devices: " << entry.path();
    }
    Session s;
    s.SetEnv("SDL_JOYSTICK_DEVICE");
    s.SetEnv("SDL_LINUX_JOYSTICK");
    ChooseController(s);
    s.Start({"-game", "vorl"});
    OpenPage(s);
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("No gamepads or joysticks could be found.")) << s.Report();
    EXPECT_NE(s.Screen().find("Try configuring your controller from within"), std::string::npos);
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Controller        None set")) << s.Report();
    SaveAndQuit(s);
    const std::string saved = Saved(s);
    EXPECT_EQ(Setting(saved, "use_joystick"), "0") << saved;
    EXPECT_EQ(Setting(saved, "joystick_index"), "-1");
}

// In a terminal SDL queues no controller events: the page polls the
// controller, and a button held there moves the calibration on by itself,
// no key being typed meanwhile.
TEST(GamepadPage, InATerminalTheCalibrationFollowsTheControllerAlone) {
    if (e2e::OnSdl12Compat()) {
        GTEST_SKIP() << no_fifo_controller;
    }
    TerminalSession s(TerminalSession::Options{});
    FifoController pad(s, "2 0 0");
    s.Start({"-game", "vorl"});
    OpenPage(s);
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("Center the D-pad or joystick,")) << s.Report();
    // Each step: where the stick is (axis 1 up, axis 0 left), then button 1
    // held until the next prompt shows.
    struct Step {
        int up, left;
        const char *next;
    };
    const Step steps[] = {
        {0, 0, "Push the D-pad or joystick up,"},
        {30000, 0, "Push the D-pad or joystick to the"},
        {0, 28000, "Controller        Test Pad"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.next);
        pad.Axis(1, step.up);
        pad.Axis(0, step.left);
        pad.Hold(1);
        ASSERT_TRUE(s.WaitFor(step.next)) << s.Report();
        pad.Release(1);
    }
    EXPECT_NE(s.Screen().find("Forward/backward  AXIS #1"), std::string::npos) << s.Report();
    EXPECT_NE(s.Screen().find("Turn left/right   AXIS #0"), std::string::npos) << s.Report();
    SaveAndQuit(s);
    EXPECT_TRUE(s.Left().Sane()) << s.Report();
    const std::string main = s.work() / "default.cfg";
    const std::string extra = s.work() / "quillane-vorl.cfg";
    EXPECT_EQ(SettingIn(main, "use_joystick"), "1");
    EXPECT_EQ(SettingIn(extra, "joystick_index"), "0");
    EXPECT_EQ(SettingIn(extra, "joystick_y_axis"), "1");
    EXPECT_EQ(SettingIn(extra, "joystick_x_axis"), "0");
}

} // namespace
