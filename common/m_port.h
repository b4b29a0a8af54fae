// The UDP port the setup tool was given on its command line.
#pragma once

// The port named by "-port" (the first one with a value after it), or 0 when
// the option is not given. A value that is not a whole decimal number from 1
// to 65535 ends the program through I_Error with "Invalid parameter - '%s'";
// start-up asks once before any window opens, so later callers (the start
// window, the network transport) only ever see a valid port or 0.
int M_PortOption();
