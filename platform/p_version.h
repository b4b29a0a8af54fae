// What the operating system says of itself.
#pragma once

// True on the systems where the games' default colour depth is 32 bits:
// Windows NT above version 5, by the version the system really has (not
// the one it tells a program that declares no support for it); never on
// Linux.
bool P_PrefersTrueColour();
