// The multiplayer identity: the player's name and the chat macros.
#pragma once

extern char *player_name;
extern char *chat_macros[10];

// Gives every chat macro without a text its default.
void MP_DefaultChatMacros();
// Gives the player a name (from the user's login name) when it has none,
// and converts it from the console's character set to UTF-8.
void MP_DefaultPlayerName();
// Opens the "Multiplayer Configuration" window: the player's name and the
// ten chat macros.
void MP_OpenConfigWindow();
