// The game controls and their binding groups.
#include "config/m_controls.h"

#include <cstdio>

#include "config/m_config.h"

namespace {
// Key codes of the special keys used as defaults here.
enum : int {
    K_TAB = 9,
    K_ENTER = 13,
    K_ESC = 27,
    K_BKSP = 127,
    K_CTRL = 157,
    K_LEFT = 172,
    K_UP = 173,
    K_RIGHT = 174,
    K_DOWN = 175,
    K_SHIFT = 182,
    K_ALT = 184,
    K_F1 = 187,
    K_F2 = 188,
    K_F3 = 189,
    K_F4 = 190,
    K_F5 = 191,
    K_F6 = 192,
    K_F7 = 193,
    K_F8 = 194,
    K_F9 = 195,
    K_F10 = 196,
    K_HOME = 199,
    K_PGUP = 201,
    K_END = 207,
    K_PGDN = 209,
    K_INS = 210,
    K_DEL = 211,
    K_F11 = 215,
    K_F12 = 216,
    K_PAUSE = 255,
};

void Attach(const char *const names[], int *const locations[], int count) {
    for (int i = 0; i < count; ++i)
        M_AttachIntVariable(names[i], locations[i]);
}

#define ATTACH_GROUP(...)                                                                          \
    do {                                                                                           \
        static const char *const names[] = {__VA_ARGS__};                                          \
        Attach(names, locations, static_cast<int>(sizeof(names) / sizeof(names[0])));              \
        static_assert(sizeof(names) / sizeof(names[0]) ==                                          \
                      sizeof(locations) / sizeof(locations[0]));                                   \
    } while (0)
} // namespace

int key_right = K_RIGHT, key_left = K_LEFT, key_up = K_UP, key_down = K_DOWN;
int key_strafeleft = ',', key_straferight = '.';
int key_fire = K_CTRL, key_use = ' ', key_strafe = K_ALT, key_speed = K_SHIFT;
int key_jump = '/', key_useHealth = 'h';
int key_flyup = K_PGUP, key_flydown = K_INS, key_flycenter = K_HOME;
int key_lookup = K_PGDN, key_lookdown = K_DEL, key_lookcenter = K_END;
int key_invleft = '[', key_invright = ']', key_useartifact = K_ENTER;
int key_invquery = 'q', key_mission = 'w', key_invPop = 'z', key_invKey = 'k';
int key_invHome = K_HOME, key_invEnd = K_END;
int key_invUse = K_ENTER, key_invDrop = K_BKSP;
int key_pause = K_PAUSE, key_message_refresh = K_ENTER, key_demo_quit = 'q';
int key_weapon1 = '1', key_weapon2 = '2', key_weapon3 = '3', key_weapon4 = '4';
int key_weapon5 = '5', key_weapon6 = '6', key_weapon7 = '7', key_weapon8 = '8';
int key_prevweapon = 0, key_nextweapon = 0;
int key_arti_all = K_BKSP, key_arti_health = '\\', key_arti_poisonbag = '0';
int key_arti_blastradius = '9', key_arti_teleport = '8', key_arti_teleportother = '7';
int key_arti_egg = '6', key_arti_invulnerability = '5';
int key_map_north = K_UP, key_map_south = K_DOWN, key_map_east = K_RIGHT, key_map_west = K_LEFT;
int key_map_zoomin = '=', key_map_zoomout = '-', key_map_toggle = K_TAB, key_map_maxzoom = '0';
int key_map_follow = 'f', key_map_grid = 'g', key_map_mark = 'm', key_map_clearmark = 'c';
int key_menu_activate = K_ESC, key_menu_up = K_UP, key_menu_down = K_DOWN;
int key_menu_left = K_LEFT, key_menu_right = K_RIGHT;
int key_menu_back = K_BKSP, key_menu_forward = K_ENTER, key_menu_confirm = 'y';
int key_menu_abort = 'n';
int key_menu_help = K_F1, key_menu_save = K_F2, key_menu_load = K_F3, key_menu_volume = K_F4;
int key_menu_detail = K_F5, key_menu_qsave = K_F6, key_menu_endgame = K_F7;
int key_menu_messages = K_F8, key_menu_qload = K_F9, key_menu_quit = K_F10;
int key_menu_gamma = K_F11, key_menu_incscreen = '=', key_menu_decscreen = '-';
int key_menu_screenshot = 0;
int key_spy = K_F12;
int key_multi_msg = 't';
int key_multi_msgplayer[8];

int mouseb_fire = 0, mouseb_strafe = 1, mouseb_forward = 2, mouseb_jump = -1;
int mouseb_strafeleft = -1, mouseb_straferight = -1, mouseb_use = -1, mouseb_backward = -1;
int mouseb_prevweapon = -1, mouseb_nextweapon = -1;
int dclick_use = 1;

int joyb_fire = 0, joyb_strafe = 1, joyb_use = 3, joyb_speed = 2, joyb_jump = -1;
int joyb_strafeleft = -1, joyb_straferight = -1, joyb_menu_activate = -1;
int joyb_toggle_automap = -1, joyb_prevweapon = -1, joyb_nextweapon = -1;

void SU_AttachCommonKeys() {
    int *const locations[] = {
        &key_right,
        &key_left,
        &key_up,
        &key_down,
        &key_strafeleft,
        &key_straferight,
        &key_fire,
        &key_use,
        &key_strafe,
        &key_speed,
        &mouseb_fire,
        &mouseb_strafe,
        &mouseb_forward,
        &joyb_fire,
        &joyb_strafe,
        &joyb_use,
        &joyb_speed,
        &joyb_menu_activate,
        &joyb_toggle_automap,
        &joyb_strafeleft,
        &joyb_straferight,
        &mouseb_strafeleft,
        &mouseb_straferight,
        &mouseb_use,
        &mouseb_backward,
        &dclick_use,
        &key_pause,
        &key_message_refresh,
    };
    ATTACH_GROUP("key_right", "key_left", "key_up", "key_down", "key_strafeleft", "key_straferight",
                 "key_fire", "key_use", "key_strafe", "key_speed", "mouseb_fire", "mouseb_strafe",
                 "mouseb_forward", "joyb_fire", "joyb_strafe", "joyb_use", "joyb_speed",
                 "joyb_menu_activate", "joyb_toggle_automap", "joyb_strafeleft", "joyb_straferight",
                 "mouseb_strafeleft", "mouseb_straferight", "mouseb_use", "mouseb_backward",
                 "dclick_use", "key_pause", "key_message_refresh");
}

void SU_AttachWeaponKeys() {
    int *const locations[] = {
        &key_weapon1,     &key_weapon2,     &key_weapon3,       &key_weapon4,       &key_weapon5,
        &key_weapon6,     &key_weapon7,     &key_weapon8,       &key_prevweapon,    &key_nextweapon,
        &joyb_prevweapon, &joyb_nextweapon, &mouseb_prevweapon, &mouseb_nextweapon,
    };
    ATTACH_GROUP("key_weapon1", "key_weapon2", "key_weapon3", "key_weapon4", "key_weapon5",
                 "key_weapon6", "key_weapon7", "key_weapon8", "key_prevweapon", "key_nextweapon",
                 "joyb_prevweapon", "joyb_nextweapon", "mouseb_prevweapon", "mouseb_nextweapon");
}

void SU_AttachMapKeys() {
    int *const locations[] = {
        &key_map_north,  &key_map_south,   &key_map_east,   &key_map_west,
        &key_map_zoomin, &key_map_zoomout, &key_map_toggle, &key_map_maxzoom,
        &key_map_follow, &key_map_grid,    &key_map_mark,   &key_map_clearmark,
    };
    ATTACH_GROUP("key_map_north", "key_map_south", "key_map_east", "key_map_west", "key_map_zoomin",
                 "key_map_zoomout", "key_map_toggle", "key_map_maxzoom", "key_map_follow",
                 "key_map_grid", "key_map_mark", "key_map_clearmark");
}

void SU_AttachMenuKeys() {
    int *const locations[] = {
        &key_menu_activate,
        &key_menu_up,
        &key_menu_down,
        &key_menu_left,
        &key_menu_right,
        &key_menu_back,
        &key_menu_forward,
        &key_menu_confirm,
        &key_menu_abort,
        &key_menu_help,
        &key_menu_save,
        &key_menu_load,
        &key_menu_volume,
        &key_menu_detail,
        &key_menu_qsave,
        &key_menu_endgame,
        &key_menu_messages,
        &key_menu_qload,
        &key_menu_quit,
        &key_menu_gamma,
        &key_menu_incscreen,
        &key_menu_decscreen,
        &key_menu_screenshot,
        &key_demo_quit,
        &key_spy,
    };
    ATTACH_GROUP("key_menu_activate", "key_menu_up", "key_menu_down", "key_menu_left",
                 "key_menu_right", "key_menu_back", "key_menu_forward", "key_menu_confirm",
                 "key_menu_abort", "key_menu_help", "key_menu_save", "key_menu_load",
                 "key_menu_volume", "key_menu_detail", "key_menu_qsave", "key_menu_endgame",
                 "key_menu_messages", "key_menu_qload", "key_menu_quit", "key_menu_gamma",
                 "key_menu_incscreen", "key_menu_decscreen", "key_menu_screenshot", "key_demo_quit",
                 "key_spy");
}

void SU_AttachFlightKeys() {
    int *const locations[] = {
        &key_flyup,      &key_flydown, &key_flycenter, &key_lookup,      &key_lookdown,
        &key_lookcenter, &key_invleft, &key_invright,  &key_useartifact,
    };
    ATTACH_GROUP("key_flyup", "key_flydown", "key_flycenter", "key_lookup", "key_lookdown",
                 "key_lookcenter", "key_invleft", "key_invright", "key_useartifact");
}

void SU_AttachArtefactKeys() {
    int *const locations[] = {
        &key_jump,
        &mouseb_jump,
        &joyb_jump,
        &key_arti_all,
        &key_arti_health,
        &key_arti_poisonbag,
        &key_arti_blastradius,
        &key_arti_teleport,
        &key_arti_teleportother,
        &key_arti_egg,
        &key_arti_invulnerability,
    };
    ATTACH_GROUP("key_jump", "mouseb_jump", "joyb_jump", "key_arti_all", "key_arti_health",
                 "key_arti_poisonbag", "key_arti_blastradius", "key_arti_teleport",
                 "key_arti_teleportother", "key_arti_egg", "key_arti_invulnerability");
}

void SU_AttachOrveneKeys() {
    key_message_refresh = '/';
    key_jump = 'a';
    key_lookup = K_PGUP;
    key_lookdown = K_PGDN;
    key_invleft = K_INS;
    key_invright = K_DEL;

    int *const locations[] = {
        &key_jump,     &key_lookup,  &key_lookdown, &key_invleft, &key_invright, &key_useHealth,
        &key_invquery, &key_mission, &key_invPop,   &key_invKey,  &key_invHome,  &key_invEnd,
        &key_invUse,   &key_invDrop, &mouseb_jump,  &joyb_jump,
    };
    ATTACH_GROUP("key_jump", "key_lookUp", "key_lookDown", "key_invLeft", "key_invRight",
                 "key_useHealth", "key_invquery", "key_mission", "key_invPop", "key_invKey",
                 "key_invHome", "key_invEnd", "key_invUse", "key_invDrop", "mouseb_jump",
                 "joyb_jump");
}

void SU_AttachChatKeys(int count) {
    M_AttachIntVariable("key_multi_msg", &key_multi_msg);
    for (int i = 0; i < count && i < 8; ++i) {
        char name[32];
        snprintf(name, sizeof(name), "key_multi_msgplayer%i", i + 1);
        M_AttachIntVariable(name, &key_multi_msgplayer[i]);
    }
}
