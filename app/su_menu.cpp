#include "app/su_menu.h"

#include <cstdlib>

#include "app/su_game.h"
#include "app/su_help.h"
#include "config/m_config.h"
#include "config/m_controls.h"
#include "glyphdeck/glyphdeck.h"
#include "launch/launch.h"
#include "multiplayer/mp_config.h"
#include "multiplayer/mp_join.h"
#include "multiplayer/mp_options.h"
#include "multiplayer/mp_start.h"
#include "setup/compatibility.h"
#include "setup/display.h"
#include "setup/joystick.h"
#include "setup/keyboard.h"
#include "setup/mouse.h"
#include "setup/sound.h"

namespace {

void AddButton(Window *window, const char *label, GD_SignalCallback callback,
               void *data = nullptr) {
    GD_Append(window, GD_MakeCallbackButton(label, callback, data));
}

// The menu's entries open their pages; the control pages get the game's
// file name for their "Test" action.
void OpenDisplay(Widget *, void *) {
    SU_OpenDisplayPage();
}
void OpenSound(Widget *, void *) {
    SU_OpenSoundPage();
}
void OpenKeyboard(Widget *, void *executable) {
    SU_OpenKeyboardPage(static_cast<const char *>(executable));
}
void OpenMouse(Widget *, void *executable) {
    SU_OpenMousePage(static_cast<const char *>(executable));
}
void OpenJoystickPage(Widget *, void *) {
    SU_OpenJoystickPage(SU_ExecutableName());
}
void OpenCompatibility(Widget *, void *) {
    SU_OpenCompatibilityPage();
}
void OpenMultiplayerConfig(Widget *, void *) {
    MP_OpenConfigWindow();
}
void JoinPressed(Widget *, void *) {
    MP_OpenJoinWindow();
}

// Switches to the alternative layout that the hidden key sequence stands
// for. Only memory changes; the files follow when the user saves.
void ApplyAlternativeLayout() {
    key_up = 'w';
    key_down = 's';
    key_strafeleft = 'a';
    key_straferight = 'd';
    key_jump = '/';
    key_lookup = KEY_PGUP;
    key_lookdown = KEY_PGDN;
    key_lookcenter = KEY_HOME;
    key_flyup = KEY_INS;
    key_flydown = KEY_DEL;
    key_flycenter = KEY_END;
    key_prevweapon = ',';
    key_nextweapon = '.';
    key_invleft = '[';
    key_invright = ']';
    key_message_refresh = '\'';
    key_mission = 'i';
    key_invPop = 'o';
    key_invKey = 'p';
    const char chat_keys[] = "ghjkvbnm";
    for (int i = 0; i < 8; ++i) {
        key_multi_msgplayer[i] = chat_keys[i];
    }
    mouseb_prevweapon = 4;
    mouseb_nextweapon = 3;
    joyb_speed = 29;
    snd_musicdevice = 3;
    M_ReplaceString(&snd_dmxoption, "-opl3 -reverse");
    vanilla_savegame_limit = 0;
    vanilla_demo_limit = 0;
    vanilla_keyboard_mapping = 0;
    graphical_startup = 0;
    show_envorl = 0;
    dclick_use = 0;
    novert = 1;
    png_screenshots = 1;
}

constexpr int key_sequence[] = {KEY_UP,   KEY_UP,    KEY_DOWN, KEY_DOWN, KEY_LEFT, KEY_RIGHT,
                                KEY_LEFT, KEY_RIGHT, 'b',      'a',      KEY_ENTER};

} // namespace

const char *SU_LaunchLabel() {
    switch (current_family) {
    case vorl:
        return "Save parameters and launch VORL";
    case sarvane:
        return "Save parameters and launch Sarvane";
    case tamsk:
        return "Save parameters and launch Tamsk";
    case orvene:
        return "Save parameters and launch ORVENE!";
    default:
        return "Save parameters and launch game";
    }
}

void SU_OpenMainMenu() {
    MP_SetGame(SU_InstalledDataFiles(), SU_ExecutableName());
    Window *window = GD_OpenWindow("Main Menu");
    GD_SetHelpPage(window, SU_HelpAddress("setup"));
    void *executable = const_cast<char *>(SU_ExecutableName());
    AddButton(window, "Configure Display", OpenDisplay);
    AddButton(window, "Configure Sound", OpenSound);
    AddButton(window, "Configure Keyboard", OpenKeyboard, executable);
    AddButton(window, "Configure Mouse", OpenMouse, executable);
    AddButton(window, "Configure Gamepad/Joystick", OpenJoystickPage);
    AddButton(window, "Compatibility", OpenCompatibility);
    AddButton(window, SU_LaunchLabel(), SU_LaunchPressed);
    GD_Append(window, GD_MakeStrut(0, 1));
    AddButton(window, "Start a Network Game", MP_OpenStartWindow);
    AddButton(window, "Join a Network Game", JoinPressed);
    AddButton(window, "Multiplayer Configuration", OpenMultiplayerConfig);

    WindowAction *quit = GD_MakeAction(KEY_ESC, "Quit");
    GD_Connect(quit, "pressed", SU_OpenQuitDialog, nullptr);
    GD_PutAction(window, 0, quit);
    WindowAction *warp = GD_MakeAction(KEY_F2, "Warp");
    GD_Connect(warp, "pressed", MP_OpenWarpWindow, nullptr);
    GD_PutAction(window, 1, warp);

    GD_HookWindowKeys(window, SU_MenuKeyListener, nullptr);
}

void SU_OpenQuitDialog(Widget *, void *) {
    Window *window = GD_OpenWindow(nullptr);
    Label *label = GD_MakeLabel("Exiting setup.\nSave settings?");
    static int save = 1;
    Button *yes = GD_MakeCallbackButton("  Yes  ", SU_QuitPressed, &save);
    Button *no = GD_MakeCallbackButton("  No   ", SU_QuitPressed, nullptr);
    GD_Append(window, label);
    GD_Append(window, GD_MakeStrut(24, 0));
    GD_Append(window, yes);
    GD_Append(window, no);
    GD_AlignWidget(label, ALIGN_CENTRE);
    GD_AlignWidget(yes, ALIGN_CENTRE);
    GD_AlignWidget(no, ALIGN_CENTRE);
    GD_PutAction(window, 0, nullptr);
    GD_PutAction(window, 1, GD_MakeAbortAction(window));
    GD_PutAction(window, 2, nullptr);
}

namespace {
void EndSetup(Widget *, void *) {
    GD_Stop();
    exit(0);
}
} // namespace

void SU_QuitPressed(Widget *, void *save) {
    // Settings that were not saved are said so; the user may go back to
    // the dialog or quit without saving.
    if (save != nullptr && !EX_SaveConfiguration("Quit without saving", EndSetup, nullptr)) {
        return;
    }
    EndSetup(nullptr, nullptr);
}

void SU_LaunchPressed(Widget *, void *) {
    // The response file is written before anything else, so that a game
    // that cannot be given its arguments leaves the files unsaved.
    LaunchRequest *request = EX_TryNewLaunch();
    if (request == nullptr) {
        EX_ShowResponseFileRefused("Cannot launch");
        return;
    }
    EX_AddOwnArgs(request);
    EX_StartGame(request, SU_ExecutableName());
}

int SU_MenuKeyListener(Window *, int key, void *) {
    static size_t position = 0;
    if (key != key_sequence[position]) {
        position = 0;
        return 0;
    }
    if (++position < sizeof(key_sequence) / sizeof(key_sequence[0])) {
        return 0;
    }
    ApplyAlternativeLayout();
    position = 0;
    GD_ShowMessage(nullptr, "%s", "    \x01    ");
    return 1;
}
