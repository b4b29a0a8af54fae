// Tells by its exit status what the version check says on the system it
// runs on: 32 where the games' default colour depth is 32 bits, else 0.
#include "platform/p_version.h"

int main() {
    return P_PrefersTrueColour() ? 32 : 0;
}
