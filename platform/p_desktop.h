// The Windows desktop as the toolkit's back ends need it: the wait on handles
// and the thread's message queue, the screen's pixel density, the browser and
// the keyboard layout. (On POSIX systems the toolkit has these of its own.)
#pragma once

#ifdef _WIN32

// What P_WaitForHandles ended for.
enum : int {
    P_WAIT_TIMEOUT = 0,  // the time-out passed
    P_WAIT_MESSAGES = 1, // the thread's message queue has input
    P_WAIT_HANDLE = 2,   // a handle is signalled
};

// Sleeps until one of the `count` handles is signalled, the calling thread's
// message queue has input that arrived since it was last emptied (only with
// `messages` set), or timeout_ms milliseconds have passed (below 0: no
// limit). Sets ready[i] to 1 for each handle found signalled (an auto-reset
// event is reset by being found), -1 for one that is no valid handle, else 0.
// Up to 63 handles are watched; those beyond are never found ready.
int P_WaitForHandles(void *const *handles, int *ready, int count, bool messages, int timeout_ms);

// The screen's horizontal pixels per inch: the system's own (GetDpiForSystem
// where the system has it, else the screen's device context). A program
// that has not declared itself DPI-aware is told 96 whatever the screen.
// -1 when there is no screen to ask.
int P_ScreenDpi();

// Opens the UTF-8 address with the shell ("open"): 1 when the shell took it,
// 0 when it could not.
int P_OpenAddress(const char *address);

// The character the key at PC scan code `scancode` types without a modifier
// in the calling thread's keyboard layout now (a Unicode code point), or 0:
// no key there, a dead key, or several characters. The keyboard's state
// (a dead key pending) is left as it was.
unsigned P_LayoutCharacter(int scancode);

// Puts the file `from` in the place of `to` in one step, replacing a file
// there: 1 on success, 0 otherwise. The paths are in the C runtime's narrow
// encoding (the ANSI code page), as its fopen takes them.
int P_ReplaceCrtFile(const char *from, const char *to);

#endif
