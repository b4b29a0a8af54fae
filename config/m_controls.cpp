// The game controls and their binding groups.
#include "config/m_controls.h"

#include <cstdio>
#include <initializer_list>

#include "config/m_config.h"
#include "glyphdeck/gd_keys.h"

namespace {

// Defines the int variables behind the controls with their starting values, and ties them to named
// entries of the configuration store. Each SU_Attach function hands name and address pairs to
// M_AttachIntVariable, nearly all of them through AttachGroup, and the store then reaches these
// globals through the addresses. A group has to be attached before the configuration is loaded,
// since an entry has no storage until then. Some variables appear in more than one group, and
// SU_AttachOrveneKeys also changes starting values before it binds.
struct Binding {
    const char *name;
    int *location;
};

// Binds the pairs in list order and reports nothing back. The list lasts only for the call, but
// the store keeps the addresses, so each must point at storage that outlives it, as the globals
// below do. A new control needs a definition here, an extern in the header, a line in a group and
// an entry of the same name in the store's registry.
void AttachGroup(std::initializer_list<Binding> group) {
    for (const Binding &binding : group) {
        M_AttachIntVariable(binding.name, binding.location);
    }
}

} // namespace

// Keys that type a character hold that character, such as ',' for key_strafeleft, and the others a
// KEY_ constant. These are key codes, not the scan codes the store reads for its key entries.
int key_right = KEY_RIGHT, key_left = KEY_LEFT, key_up = KEY_UP, key_down = KEY_DOWN;
int key_strafeleft = ',', key_straferight = '.';
int key_fire = KEY_CTRL, key_use = ' ', key_strafe = KEY_ALT, key_speed = KEY_SHIFT;
int key_jump = '/', key_useHealth = 'h';
int key_flyup = KEY_PGUP, key_flydown = KEY_INS, key_flycenter = KEY_HOME;
int key_lookup = KEY_PGDN, key_lookdown = KEY_DEL, key_lookcenter = KEY_END;
int key_invleft = '[', key_invright = ']', key_useartifact = KEY_ENTER;
int key_invquery = 'q', key_mission = 'w', key_invPop = 'z', key_invKey = 'k';
int key_invHome = KEY_HOME, key_invEnd = KEY_END;
int key_invUse = KEY_ENTER, key_invDrop = KEY_BKSP;
int key_pause = KEY_PAUSE, key_message_refresh = KEY_ENTER, key_demo_quit = 'q';
int key_weapon1 = '1', key_weapon2 = '2', key_weapon3 = '3', key_weapon4 = '4';
int key_weapon5 = '5', key_weapon6 = '6', key_weapon7 = '7', key_weapon8 = '8';
int key_prevweapon = 0, key_nextweapon = 0;
// Starting values may coincide with those of another group: '8' is both key_arti_teleport and
// key_weapon8, and '5' to '7' are shared in the same way. Nothing here detects two controls on one
// key.
int key_arti_all = KEY_BKSP, key_arti_health = '\\', key_arti_poisonbag = '0';
int key_arti_blastradius = '9', key_arti_teleport = '8', key_arti_teleportother = '7';
int key_arti_egg = '6', key_arti_invulnerability = '5';
int key_map_north = KEY_UP, key_map_south = KEY_DOWN, key_map_east = KEY_RIGHT,
    key_map_west = KEY_LEFT;
int key_map_zoomin = '=', key_map_zoomout = '-', key_map_toggle = KEY_TAB, key_map_maxzoom = '0';
int key_map_follow = 'f', key_map_grid = 'g', key_map_mark = 'm', key_map_clearmark = 'c';
int key_menu_activate = KEY_ESC, key_menu_up = KEY_UP, key_menu_down = KEY_DOWN;
int key_menu_left = KEY_LEFT, key_menu_right = KEY_RIGHT;
int key_menu_back = KEY_BKSP, key_menu_forward = KEY_ENTER, key_menu_confirm = 'y';
int key_menu_abort = 'n';
int key_menu_help = KEY_F1, key_menu_save = KEY_F2, key_menu_load = KEY_F3,
    key_menu_volume = KEY_F4;
int key_menu_detail = KEY_F5, key_menu_qsave = KEY_F6, key_menu_endgame = KEY_F7;
int key_menu_messages = KEY_F8, key_menu_qload = KEY_F9, key_menu_quit = KEY_F10;
int key_menu_gamma = KEY_F11, key_menu_incscreen = '=', key_menu_decscreen = '-';
int key_menu_screenshot = 0;
int key_spy = KEY_F12;
int key_multi_msg = 't';
// Static storage starts as zeros, so a chat key that is never attached or set stays at "no key".
int key_multi_msgplayer[8];

// Button 0 is a real button, here the one that fires, so an unassigned button has to be -1 and not
// 0 as for keys.
int mouseb_fire = 0, mouseb_strafe = 1, mouseb_forward = 2, mouseb_jump = -1;
int mouseb_strafeleft = -1, mouseb_straferight = -1, mouseb_use = -1, mouseb_backward = -1;
int mouseb_prevweapon = -1, mouseb_nextweapon = -1;
int dclick_use = 1;

int joyb_fire = 0, joyb_strafe = 1, joyb_use = 3, joyb_speed = 2, joyb_jump = -1;
int joyb_strafeleft = -1, joyb_straferight = -1, joyb_menu_activate = -1;
int joyb_toggle_automap = -1, joyb_prevweapon = -1, joyb_nextweapon = -1;

void SU_AttachCommonKeys() {
    AttachGroup({
        {"key_right", &key_right},
        {"key_left", &key_left},
        {"key_up", &key_up},
        {"key_down", &key_down},
        {"key_strafeleft", &key_strafeleft},
        {"key_straferight", &key_straferight},
        {"key_fire", &key_fire},
        {"key_use", &key_use},
        {"key_strafe", &key_strafe},
        {"key_speed", &key_speed},
        {"mouseb_fire", &mouseb_fire},
        {"mouseb_strafe", &mouseb_strafe},
        {"mouseb_forward", &mouseb_forward},
        {"joyb_fire", &joyb_fire},
        {"joyb_strafe", &joyb_strafe},
        {"joyb_use", &joyb_use},
        {"joyb_speed", &joyb_speed},
        {"joyb_menu_activate", &joyb_menu_activate},
        {"joyb_toggle_automap", &joyb_toggle_automap},
        {"joyb_strafeleft", &joyb_strafeleft},
        {"joyb_straferight", &joyb_straferight},
        {"mouseb_strafeleft", &mouseb_strafeleft},
        {"mouseb_straferight", &mouseb_straferight},
        {"mouseb_use", &mouseb_use},
        {"mouseb_backward", &mouseb_backward},
        {"dclick_use", &dclick_use},
        {"key_pause", &key_pause},
        {"key_message_refresh", &key_message_refresh},
    });
}

// The previous and next weapon controls are bound here for keys, joystick and mouse alike; the
// common group leaves them out.
void SU_AttachWeaponKeys() {
    AttachGroup({
        {"key_weapon1", &key_weapon1},
        {"key_weapon2", &key_weapon2},
        {"key_weapon3", &key_weapon3},
        {"key_weapon4", &key_weapon4},
        {"key_weapon5", &key_weapon5},
        {"key_weapon6", &key_weapon6},
        {"key_weapon7", &key_weapon7},
        {"key_weapon8", &key_weapon8},
        {"key_prevweapon", &key_prevweapon},
        {"key_nextweapon", &key_nextweapon},
        {"joyb_prevweapon", &joyb_prevweapon},
        {"joyb_nextweapon", &joyb_nextweapon},
        {"mouseb_prevweapon", &mouseb_prevweapon},
        {"mouseb_nextweapon", &mouseb_nextweapon},
    });
}

void SU_AttachMapKeys() {
    AttachGroup({
        {"key_map_north", &key_map_north},
        {"key_map_south", &key_map_south},
        {"key_map_east", &key_map_east},
        {"key_map_west", &key_map_west},
        {"key_map_zoomin", &key_map_zoomin},
        {"key_map_zoomout", &key_map_zoomout},
        {"key_map_toggle", &key_map_toggle},
        {"key_map_maxzoom", &key_map_maxzoom},
        {"key_map_follow", &key_map_follow},
        {"key_map_grid", &key_map_grid},
        {"key_map_mark", &key_map_mark},
        {"key_map_clearmark", &key_map_clearmark},
    });
}

// key_demo_quit and key_spy come with this group although they are not menu keys by name, so a
// game that skips it leaves both without storage in the store.
void SU_AttachMenuKeys() {
    AttachGroup({
        {"key_menu_activate", &key_menu_activate},
        {"key_menu_up", &key_menu_up},
        {"key_menu_down", &key_menu_down},
        {"key_menu_left", &key_menu_left},
        {"key_menu_right", &key_menu_right},
        {"key_menu_back", &key_menu_back},
        {"key_menu_forward", &key_menu_forward},
        {"key_menu_confirm", &key_menu_confirm},
        {"key_menu_abort", &key_menu_abort},
        {"key_menu_help", &key_menu_help},
        {"key_menu_save", &key_menu_save},
        {"key_menu_load", &key_menu_load},
        {"key_menu_volume", &key_menu_volume},
        {"key_menu_detail", &key_menu_detail},
        {"key_menu_qsave", &key_menu_qsave},
        {"key_menu_endgame", &key_menu_endgame},
        {"key_menu_messages", &key_menu_messages},
        {"key_menu_qload", &key_menu_qload},
        {"key_menu_quit", &key_menu_quit},
        {"key_menu_gamma", &key_menu_gamma},
        {"key_menu_incscreen", &key_menu_incscreen},
        {"key_menu_decscreen", &key_menu_decscreen},
        {"key_menu_screenshot", &key_menu_screenshot},
        {"key_demo_quit", &key_demo_quit},
        {"key_spy", &key_spy},
    });
}

void SU_AttachFlightKeys() {
    AttachGroup({
        {"key_flyup", &key_flyup},
        {"key_flydown", &key_flydown},
        {"key_flycenter", &key_flycenter},
        {"key_lookup", &key_lookup},
        {"key_lookdown", &key_lookdown},
        {"key_lookcenter", &key_lookcenter},
        {"key_invleft", &key_invleft},
        {"key_invright", &key_invright},
        {"key_useartifact", &key_useartifact},
    });
}

// Jumping is bound here and in SU_AttachOrveneKeys, not in the common group, so a game that
// attaches neither has no configurable jump control.
void SU_AttachArtefactKeys() {
    AttachGroup({
        {"key_jump", &key_jump},
        {"mouseb_jump", &mouseb_jump},
        {"joyb_jump", &joyb_jump},
        {"key_arti_all", &key_arti_all},
        {"key_arti_health", &key_arti_health},
        {"key_arti_poisonbag", &key_arti_poisonbag},
        {"key_arti_blastradius", &key_arti_blastradius},
        {"key_arti_teleport", &key_arti_teleport},
        {"key_arti_teleportother", &key_arti_teleportother},
        {"key_arti_egg", &key_arti_egg},
        {"key_arti_invulnerability", &key_arti_invulnerability},
    });
}

// Gives six shared variables other starting values, then binds a set of names of its own. It must
// run before the configuration is loaded: the assignments are unconditional and would otherwise
// overwrite values read from the file.
void SU_AttachOrveneKeys() {
    // This variable is bound by SU_AttachCommonKeys, not below. The new value still counts
    // whichever of the two runs first, because the store holds the variable's address. '/' is free
    // for it only because key_jump, which starts there, moves to 'a' on the next line.
    key_message_refresh = '/';
    key_jump = 'a';
    // Looking up and down moves from PGDN and DEL to PGUP and PGDN, which leaves DEL for
    // key_invright below.
    key_lookup = KEY_PGUP;
    key_lookdown = KEY_PGDN;
    key_invleft = KEY_INS;
    key_invright = KEY_DEL;

    // Four names here differ from their variables in the case of a letter, as "key_lookUp" does
    // from key_lookup. SU_AttachFlightKeys binds the same four variables under the lower-case
    // names, so with both groups attached two entries would write to one int and the later write
    // would win.
    AttachGroup({
        {"key_jump", &key_jump},
        {"key_lookUp", &key_lookup},
        {"key_lookDown", &key_lookdown},
        {"key_invLeft", &key_invleft},
        {"key_invRight", &key_invright},
        {"key_useHealth", &key_useHealth},
        {"key_invquery", &key_invquery},
        {"key_mission", &key_mission},
        {"key_invPop", &key_invPop},
        {"key_invKey", &key_invKey},
        {"key_invHome", &key_invHome},
        {"key_invEnd", &key_invEnd},
        {"key_invUse", &key_invUse},
        {"key_invDrop", &key_invDrop},
        {"mouseb_jump", &mouseb_jump},
        {"joyb_jump", &joyb_jump},
    });
}

// Binds the general chat key whatever the count, then one key for each player up to the count.
// With 0 or a negative count the loop does not run and only "key_multi_msg" is bound.
void SU_AttachChatKeys(int count) {
    M_AttachIntVariable("key_multi_msg", &key_multi_msg);
    // The second test keeps the index inside key_multi_msgplayer, which has 8 elements; a count of
    // 10 still binds 8.
    for (int i = 0; i < count && i < 8; ++i) {
        char name[32];
        // Names count from 1 and the array from 0: i = 0 gives "key_multi_msgplayer1" for element
        // 0. With one digit the name takes 21 bytes with its terminator, well within the buffer.
        // The buffer is rewritten on each pass, so M_AttachIntVariable must not be relied on to
        // find the name there after it returns.
        snprintf(name, sizeof(name), "key_multi_msgplayer%i", i + 1);
        M_AttachIntVariable(name, &key_multi_msgplayer[i]);
    }
}
