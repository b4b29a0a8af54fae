// Process entry of the setup tool.
#include "app/m_response.h"
#include "common/m_argv.h"
#include "app/su_main.h"

int main(int argc, char **argv) {
    arg_count = argc;
    arg_list = argv;
    M_ExpandResponseFiles();
    SU_Main();
    return 0;
}
