/*
 * Starts the game with its arguments in a response file and waits for it to end. A request goes
 * from EX_NewLaunch through EX_AddArg and EX_AddOwnArgs, which write one line per call or
 * argument, to EX_RunGame, which closes and removes the file and frees the request; it must not be
 * used afterwards. The test action follows the same path with temporary copies of the settings.
 */
#include "multiplayer/launch.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "common/m_argv.h"
#include "common/m_misc.h"
#include "config/m_config.h"
#include "glyphdeck/glyphdeck.h"
#include "platform/p_file.h"
#include "platform/p_paths.h"
#include "platform/p_process.h"

// Takes TEMP, then TMPDIR, then the current directory; the caller frees the result.
char *EX_TempPath(const char *name) {
    const char *dir = getenv("TEMP");
    if (dir == nullptr)
        dir = getenv("TMPDIR");
    if (dir == nullptr)
        dir = ".";
    const char separator[2] = {PATH_SEPARATOR, '\0'};
    return M_StringJoin(dir, separator, name, nullptr);
}

LaunchRequest *EX_NewLaunch() {
    char *path = EX_TempPath("quillane.rsp");
    FILE *file = P_CreatePrivateFile(path);
    if (file == nullptr) {
        fputs("Error opening response file\n", stderr);
        exit(-1);
    }
    auto *request = new LaunchRequest{path, file};
    free(path);
    return request;
}

void EX_AddArg(LaunchRequest *request, const char *format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(request->file, format, args);
    va_end(args);
    fputc('\n', request->file);
}

void EX_AddOwnArgs(LaunchRequest *request) {
    for (int i = 1; i < arg_count; ++i) {
        const char *arg = arg_list[i];
        // White space anywhere calls for quotes, which keep the argument in one piece: my file
        // becomes "my file".
        bool blank = false;
        for (const char *c = arg; *c != '\0'; ++c)
            blank = blank || isspace(static_cast<unsigned char>(*c));
        if (blank)
            EX_AddArg(request, "\"%s\"", arg);
        else
            EX_AddArg(request, "%s", arg);
    }
}

int EX_RunGame(LaunchRequest *request, const char *executable) {
    // Closing flushes the buffered lines, so the game finds the whole file when it opens it.
    fclose(request->file);
    const std::string argument = "@" + request->path;
    const std::string own = P_OwnExecutablePath();
    const size_t slash = own.rfind(PATH_SEPARATOR);
    // Keeps the separator, so /opt/q/setup gives /opt/q/ and the name can be appended directly.
    const std::string dir = slash == std::string::npos ? std::string() : own.substr(0, slash + 1);
    // Without a path of its own the tool starts nothing and gives -1, but the cleanup below still
    // runs.
    int result = own.empty() ? -1 : P_RunAndWait(dir + executable, argument);
    unlink(request->path.c_str());
    delete request;
    return result;
}

namespace {
void TestPressed(Widget *, void *executable) {
    EX_TestControls(static_cast<const char *>(executable));
}
} // namespace

WindowAction *EX_NewTestAction(const char *executable) {
    WindowAction *action = GD_MakeAction('t', "Test");
    // Only the pointer is handed over, so the string must outlive the action; TestPressed restores
    // the const.
    GD_Connect(action, "pressed", TestPressed, const_cast<char *>(executable));
    return action;
}

void EX_TestControls(const char *executable) {
    Window *message =
        GD_ShowMessage("Starting Vorl", "%s", "Starting Vorl to test the\nsettings.  Please wait.");
    // Painted by hand, since this function does not return to the input loop until the game has
    // ended.
    GD_PaintDesktop();

    char *main_path = EX_TempPath("tmp.cfg");
    char *extra_path = EX_TempPath("extratmp.cfg");
    // The copies lie where others may write: a file planted there is never
    // used, since the game would read its settings (a command line among
    // them).
    if (M_SaveConfigurationTo(main_path, extra_path)) {
        LaunchRequest *request = EX_NewLaunch();
        EX_AddArg(request, "-testcontrols");
        EX_AddArg(request, "-config \"%s\"", main_path);
        EX_AddArg(request, "-extraconfig \"%s\"", extra_path);
        EX_RunGame(request, executable);
        GD_DismissWindow(message);
        // The copies can go now because EX_RunGame returns only after the wait for the game.
        unlink(main_path);
        unlink(extra_path);
    } else {
        GD_DismissWindow(message);
        GD_ShowMessage(nullptr, "%s",
                       "The test could not start: the temporary\n"
                       "copies of the settings could not be created.");
    }
    free(main_path);
    free(extra_path);
    // A signal that asked the setup tool to end while the game ran ends it
    // now that nothing is left behind.
    P_EndIfSignalled();
}
