// What the operating system says of itself.
#pragma once

// True on the systems where the games' default colour depth is 32 bits
// (Windows NT above version 5); never on this platform.
bool P_PrefersTrueColour();
