// The UDP transport over IPv4: a non-blocking socket of the system's (see
// platform/p_socket.h), the host and port of an address as they travel, and
// the system's name resolution. Every address it hands out for a host and
// port is the same object until it is freed.
#pragma once

#include "net/net_io.h"
#include "platform/p_wait.h"

extern NetModule net_sdl_module;

// The default port: 2342.
inline constexpr int NET_DEFAULT_PORT = 2342;

int NET_SDL_InitClient();
int NET_SDL_InitServer();
void NET_SDL_SendPacket(NetAddress *address, NetPacket *packet);
int NET_SDL_RecvPacket(NetAddress **address, NetPacket **packet);
void NET_SDL_AddressText(NetAddress *address, char *buffer, int buffer_size);
void NET_SDL_FreeAddress(NetAddress *address);
NetAddress *NET_SDL_LookupAddress(const char *text);

// What a main loop watches to wake when a datagram waits for the socket;
// P_NO_WAIT_OBJECT before the module is initialised.
P_WaitObject NET_SDL_WaitObject();
// The local port the socket is bound to; 0 before the module is initialised.
int NET_SDL_LocalPort();
// The port that addresses without a port of their own get ("-port").
int NET_SDL_Port();
// 1 if the address is one the module interned (a sender that was never
// looked up is handed out as a passing address that the next receive
// reuses).
int NET_SDL_IsInterned(const NetAddress *address);
