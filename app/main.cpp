// Process entry of the setup tool.
#include "app/m_response.h"
#include "app/su_main.h"
#include "app/su_usage.h"
#include "common/m_argv.h"

int main(int argc, char **argv) {
    // Asked for its usage or version, the program only answers: before
    // response files are read, and without a display.
    if (SU_PrintRequestedInfo(argc, argv)) {
        return 0;
    }
    arg_count = argc;
    arg_list = argv;
    M_ExpandResponseFiles();
    SU_Main();
    return 0;
}
