// Process entry of the setup tool.
#include "app/m_response.h"
#include "app/su_main.h"
#include "app/su_usage.h"
#include "common/m_argv.h"
#include "platform/p_arguments.h"
#include "platform/p_state.h"

int main(int argc, char **argv) {
    // Started from the desktop, the program still has somewhere to write
    // its messages.
    P_ProvideStandardStreams(P_StateDirectoryPath);
    int count = 0;
    char **arguments = P_ProgramArguments(argc, argv, &count);
    // Asked for its usage or version, the program only answers: before
    // response files are read, and without a display.
    if (SU_PrintRequestedInfo(count, arguments)) {
        return 0;
    }
    arg_count = count;
    arg_list = arguments;
    M_ExpandResponseFiles();
    SU_Main();
    return 0;
}
