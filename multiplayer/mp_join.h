// The "Join multiplayer game" window and the live list of servers found on
// the local network or through the Internet master server.
#pragma once

#include <cstddef>

struct NetAddress;
struct ServerInfo;
struct Table;
struct Widget;

// Builds the join window (the main menu's "Join a Network Game").
void MP_OpenJoinWindow();
// F10 "Connect": starts the game connected to `connect_address`; stays in
// the window when there is no address or the game cannot be started.
void MP_Connect(Widget *widget, void *data);
// The server-list window, after the query engine was told what to search.
void MP_OpenServerList(const char *title);
// The list's periodic callback: polls the query engine.
void MP_PollServerList(void *table);
// The query engine's reply callback: one row for the server.
void MP_AddServerRow(NetAddress *address, ServerInfo *info, int ping_ms, void *table);
// "pressed" of a row's address button; `info` is the row's own copy.
void MP_SelectServer(Widget *button, void *info);

// The rows shown in the open (or last) server list.
int MP_ServerRowCount();

// Width of the description column: the 46 characters a description may
// have.
inline constexpr int MP_DESCRIPTION_CHARS = 46;
// A text from the network made fit to show: at most `max_chars` characters,
// cut on a character boundary; control characters become blanks and bytes
// that are not UTF-8 become "?". Writes UTF-8 into `out` (`size` bytes;
// 4 * max_chars + 1 always suffice).
void MP_SafeNetworkText(const char *text, int max_chars, char *out, size_t size);
