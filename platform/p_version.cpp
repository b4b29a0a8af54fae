/*
 * Answers false as a constant, without querying the system or keeping state.
 */
#include "platform/p_version.h"

bool P_PrefersTrueColour() {
    return false;
}
