// The game controls: key, mouse-button and joystick-button variables, and
// the groups in which each game binds them.
#pragma once

// Keys hold toolkit key codes (0: no key); buttons hold a button number
// counted from 0, or -1 for none.
extern int key_right, key_left, key_up, key_down, key_strafeleft, key_straferight;
extern int key_fire, key_use, key_strafe, key_speed;
extern int key_jump, key_useHealth;
extern int key_flyup, key_flydown, key_flycenter;
extern int key_lookup, key_lookdown, key_lookcenter; // key_lookUp, key_lookDown share the first two
extern int key_invleft, key_invright,
    key_useartifact; // key_invLeft, key_invRight share the first two
extern int key_invquery, key_mission, key_invPop, key_invKey, key_invHome, key_invEnd;
extern int key_invUse, key_invDrop;
extern int key_pause, key_message_refresh, key_demo_quit;
extern int key_weapon1, key_weapon2, key_weapon3, key_weapon4;
extern int key_weapon5, key_weapon6, key_weapon7, key_weapon8;
extern int key_prevweapon, key_nextweapon;
extern int key_arti_all, key_arti_health, key_arti_poisonbag, key_arti_blastradius;
extern int key_arti_teleport, key_arti_teleportother, key_arti_egg, key_arti_invulnerability;
extern int key_map_north, key_map_south, key_map_east, key_map_west;
extern int key_map_zoomin, key_map_zoomout, key_map_toggle, key_map_maxzoom;
extern int key_map_follow, key_map_grid, key_map_mark, key_map_clearmark;
extern int key_menu_activate, key_menu_up, key_menu_down, key_menu_left, key_menu_right;
extern int key_menu_back, key_menu_forward, key_menu_confirm, key_menu_abort;
extern int key_menu_help, key_menu_save, key_menu_load, key_menu_volume, key_menu_detail;
extern int key_menu_qsave, key_menu_endgame, key_menu_messages, key_menu_qload, key_menu_quit;
extern int key_menu_gamma, key_menu_incscreen, key_menu_decscreen, key_menu_screenshot;
extern int key_spy;
extern int key_multi_msg;
extern int key_multi_msgplayer[8];

extern int mouseb_fire, mouseb_strafe, mouseb_forward, mouseb_jump;
extern int mouseb_strafeleft, mouseb_straferight, mouseb_use, mouseb_backward;
extern int mouseb_prevweapon, mouseb_nextweapon;
extern int dclick_use;

extern int joyb_fire, joyb_strafe, joyb_use, joyb_speed, joyb_jump;
extern int joyb_strafeleft, joyb_straferight, joyb_menu_activate, joyb_toggle_automap;
extern int joyb_prevweapon, joyb_nextweapon;

void SU_AttachCommonKeys();
void SU_AttachWeaponKeys();
void SU_AttachMapKeys();
void SU_AttachMenuKeys();
void SU_AttachFlightKeys();
void SU_AttachArtefactKeys();
void SU_AttachOrveneKeys();
// "key_multi_msg" and the first `count` chat message keys.
void SU_AttachChatKeys(int count);
