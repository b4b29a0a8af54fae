// The POSIX desktop the back ends share: opening an address in the user's
// browser.
#pragma once

// Hands the address to xdg-open in a detached grandchild process, without a
// shell; waits only for the short-lived middle child.
void GD_PlatformOpenAddress(const char *address);
