// The "-port" option.
#include "common/m_port.h"

#include "common/i_system.h"
#include "common/m_argv.h"

int M_PortOption() {
    const int i = M_FindArg("-port", 1);
    if (i == 0) {
        return 0;
    }
    const char *text = arg_list[i + 1];
    // Digits only: no sign, no blanks, nothing after the number; at most five
    // of them, so that the value cannot overflow.
    long value = 0;
    int digits = 0;
    for (const char *c = text; *c != '\0'; ++c, ++digits) {
        if (*c < '0' || *c > '9' || digits >= 5) {
            value = 0;
            break;
        }
        value = value * 10 + (*c - '0');
    }
    if (value < 1 || value > 65535) {
        I_Error("Invalid parameter - '%s'", text);
    }
    return static_cast<int>(value);
}
