#include "launch/launch.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <strings.h>

#include "common/m_argv.h"
#include "common/m_misc.h"
#include "config/m_config.h"
#include "glyphdeck/glyphdeck.h"
#include "platform/p_charset.h"
#include "platform/p_file.h"
#include "platform/p_paths.h"
#include "platform/p_process.h"
#include "platform/p_temp.h"

void EX_ShowResponseFileRefused(const char *title) {
    char *path = EX_TempPath("quillane.rsp");
    const std::string text = EX_FitToScreen(std::string("The response file for the game\n") + path +
                                            "\ncould not be created.");
    free(path);
    P_ReleaseTempDirectory();
    GD_ShowMessage(title, "%s", text.c_str());
}

std::string EX_FitToScreen(const std::string &text) {
    // The screen's 80 columns less a message box's frame and margins.
    constexpr int width = 76;
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t newline = text.find('\n', start);
        std::string_view line(text.data() + start,
                              (newline == std::string::npos ? text.size() : newline) - start);
        while (true) {
            // Byte offsets after `width` characters (UTF-8 continuation
            // bytes belong to the character before them) and after the
            // last separator among them.
            size_t end = 0, after_separator = 0;
            int characters = 0;
            while (end < line.size() && characters < width) {
                const char c = line[end++];
                while (end < line.size() &&
                       (static_cast<unsigned char>(line[end]) & 0xc0) == 0x80) {
                    ++end;
                }
                ++characters;
                if (c == PATH_SEPARATOR) {
                    after_separator = end;
                }
            }
            if (end >= line.size()) {
                break;
            }
            const size_t cut = after_separator > end / 2 ? after_separator : end;
            out.append(line.substr(0, cut));
            out += '\n';
            line.remove_prefix(cut);
        }
        out.append(line);
        if (newline == std::string::npos) {
            return out;
        }
        out += '\n';
        start = newline + 1;
    }
}

char *EX_TempPath(const char *name) {
    return M_StringJoin(P_TempDirectory().c_str(), PATH_SEPARATOR_TEXT, name, nullptr);
}

LaunchRequest *EX_TryNewLaunch() {
    char *path = EX_TempPath("quillane.rsp");
    FILE *file = P_CreatePrivateFile(path);
    if (file == nullptr) {
        fprintf(stderr, "Error opening response file '%s': %s\n", path, strerror(errno));
        free(path);
        P_ReleaseTempDirectory();
        return nullptr;
    }
    auto *request = new LaunchRequest{path, file, {}};
    free(path);
    return request;
}

LaunchRequest *EX_NewLaunch() {
    LaunchRequest *request = EX_TryNewLaunch();
    if (request == nullptr) {
        exit(-1);
    }
    return request;
}

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The line in the text the game reads (the ANSI code page on Windows), split
// as the game splits it: blanks between arguments, and double quotes around
// one that holds blanks, kept as they are. Empty when an argument has no
// form the game could read; `unreadable` then names it.
std::optional<std::string> GameLine(const std::string &line, std::string *unreadable) {
    if (std::optional<std::string> text = P_TextForGame(line)) {
        return text;
    }
    std::string out;
    size_t k = 0;
    while (k < line.size()) {
        if (IsBlank(line[k])) {
            out += line[k++];
            continue;
        }
        const bool quoted = line[k] == '"';
        const size_t start = quoted ? k + 1 : k;
        size_t end = start;
        while (end < line.size() && (quoted ? line[end] != '"' : !IsBlank(line[end]))) {
            ++end;
        }
        const std::string argument = line.substr(start, end - start);
        // An argument the game's character set cannot spell is taken as a
        // path, which the game may be given in another form.
        const std::optional<std::string> converted = P_PathForGame(argument);
        if (!converted) {
            *unreadable = argument;
            return std::nullopt;
        }
        if (quoted) {
            out += '"' + *converted;
            if (end < line.size()) {
                out += '"';
                ++end;
            }
        } else {
            out += *converted;
        }
        k = end;
    }
    return out;
}

// The refusal of a text the game could not read.
std::string UnreadableRefusal(const std::string &text) {
    return "The game could not read\n" + text +
           "\nsince the system's character set lacks some of\n"
           "its letters, and it names no file with a short name.";
}

} // namespace

void EX_AddArg(LaunchRequest *request, const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        vsnprintf(line.data(), line.size() + 1, format, again);
    }
    va_end(again);
    // The game reads one argument a line: a line feed inside would split
    // it, and what follows would reach the game as arguments of their own.
    if (line.find('\n') != std::string::npos) {
        if (request->refusal.empty()) {
            request->refusal =
                "An argument holds a line break:\n" + line.substr(0, line.find('\n'));
        }
        return;
    }
    // The game reads its response file in the system's character set (the
    // ANSI code page on Windows), not in UTF-8.
    std::string unreadable;
    std::optional<std::string> for_game = GameLine(line, &unreadable);
    if (!for_game) {
        if (request->refusal.empty()) {
            request->refusal = UnreadableRefusal(unreadable);
        }
        return;
    }
    *for_game += TEXT_LINE_END;
    fwrite(for_game->data(), 1, for_game->size(), request->file);
}

void EX_AddOwnArgs(LaunchRequest *request, const char *left_out) {
    for (int i = 1; i < arg_count; ++i) {
        const char *arg = arg_list[i];
        if (left_out != nullptr && strcasecmp(arg, left_out) == 0) {
            ++i; // and its value
            continue;
        }
        // There is no escaping in a response file: a line feed ends the
        // argument and a double quote starts or ends a quoted one, so such
        // an argument would reach the game as something else.
        if (strchr(arg, '\n') != nullptr || strchr(arg, '"') != nullptr) {
            if (request->refusal.empty()) {
                std::string shown(arg, strcspn(arg, "\n"));
                request->refusal = "The argument\n" + shown +
                                   "\nholds a line break or a double quote\n"
                                   "and cannot be passed to the game.";
            }
            continue;
        }
        bool blank = *arg == '\0'; // an empty line would be skipped
        for (const char *c = arg; *c != '\0'; ++c) {
            blank = blank || isspace(static_cast<unsigned char>(*c));
        }
        if (blank) {
            EX_AddArg(request, "\"%s\"", arg);
        } else {
            EX_AddArg(request, "%s", arg);
        }
    }
}

void EX_CancelLaunch(LaunchRequest *request) {
    fclose(request->file);
    P_RemoveFile(request->path.c_str());
    delete request;
    P_ReleaseTempDirectory();
}

std::string EX_GamePath(const char *executable) {
    const std::string own = P_OwnExecutablePath();
    if (own.empty()) {
        return {};
    }
    const size_t slash = own.rfind(PATH_SEPARATOR);
    const std::string dir = slash == std::string::npos ? std::string() : own.substr(0, slash + 1);
    return dir + executable;
}

int EX_RunGame(LaunchRequest *request, const char *executable, int *start_error) {
    fclose(request->file);
    const std::string program = EX_GamePath(executable);
    // The game reads its own path and the response file's as narrow text;
    // the files are there, so where the system's character set cannot spell
    // a path its short form can stand in.
    const std::optional<std::string> program_for_game =
        program.empty() ? std::nullopt : P_PathForGame(program);
    const std::optional<std::string> path_for_game = P_PathForGame(request->path);
    int result = -1;
    if (program.empty()) {
        if (start_error != nullptr) {
            *start_error = ENOENT;
        }
    } else if (!program_for_game || !path_for_game) {
        if (start_error != nullptr) {
            *start_error = EILSEQ;
        }
    } else {
        result = P_RunAndWait(*program_for_game, "@" + *path_for_game, start_error);
    }
    P_RemoveFile(request->path.c_str());
    delete request;
    P_ReleaseTempDirectory();
    return result;
}

namespace {

// The box shown while another program saves the same files: the screen
// stays painted and keys are read (and swallowed: nothing may start a
// second save meanwhile) until the save goes on or gives up.
struct SaveWait {
    Window *box = nullptr;
};

int SwallowKey(Window *, int, void *) {
    return 1;
}

void WaitForOtherSave(void *data) {
    auto *wait = static_cast<SaveWait *>(data);
    if (wait->box == nullptr) {
        wait->box = GD_ShowMessage("Saving", "%s",
                                   "Waiting for another program\nto finish saving the settings...");
        GD_HookWindowKeys(wait->box, SwallowKey, nullptr);
        GD_PutAction(wait->box, 1, nullptr);
    }
    GD_PaintDesktop();
    GD_WaitForInput(20);
    GD_RouteInput();
}

// The "Settings not saved" box's choice to go on: what it runs, with what.
struct SaveChoice {
    GD_SignalCallback go_on;
    void *data;
    GD_SignalCallback gone_back;
    Window *box;
    bool chosen = false;
};

void GoOnPressed(Widget *, void *data) {
    auto *choice = static_cast<SaveChoice *>(data);
    const SaveChoice taken = *choice;
    choice->chosen = true;
    GD_DismissWindow(taken.box); // frees `choice`
    taken.go_on(nullptr, taken.data);
}

void GoBackPressed(Widget *, void *data) {
    GD_DismissWindow(static_cast<SaveChoice *>(data)->box);
}

// Closing the box any way but "go on" goes back.
void ChoiceClosed(Widget *, void *data) {
    auto *choice = static_cast<SaveChoice *>(data);
    if (!choice->chosen && choice->gone_back != nullptr) {
        choice->gone_back(nullptr, choice->data);
    }
    delete choice;
}

} // namespace

bool EX_SaveConfiguration(const char *go_on_label, GD_SignalCallback go_on, void *data,
                          GD_SignalCallback gone_back) {
    std::string failure;
    SaveWait wait;
    const bool saved = M_SaveConfiguration(&failure, WaitForOtherSave, &wait);
    if (wait.box != nullptr) {
        GD_DismissWindow(wait.box);
    }
    if (saved) {
        return true;
    }
    Window *box = GD_OpenWindow("Settings not saved");
    auto *choice = new SaveChoice{go_on, data, gone_back, box};
    GD_Connect(box, "closed", ChoiceClosed, choice);
    GD_Append(box,
              GD_MakeLabel(EX_FitToScreen("The settings could not be saved:\n" + failure).c_str()));
    GD_Append(box, GD_MakeStrut(0, 1));
    GD_Append(box, GD_MakeCallbackButton("Go back", GoBackPressed, choice));
    GD_Append(box, GD_MakeCallbackButton(go_on_label, GoOnPressed, choice));
    GD_PutAction(box, 0, GD_MakeCloseAction(box));
    GD_PutAction(box, 1, nullptr);
    return false;
}

namespace {

struct PendingLaunch {
    LaunchRequest *request;
    const char *executable;
};

[[noreturn]] void RunAndEnd(LaunchRequest *request, const char *executable);

void StartWithSettingsOnDisk(Widget *, void *data) {
    auto *pending = static_cast<PendingLaunch *>(data);
    const PendingLaunch taken = *pending;
    delete pending;
    RunAndEnd(taken.request, taken.executable);
}

void LaunchGivenUp(Widget *, void *data) {
    auto *pending = static_cast<PendingLaunch *>(data);
    EX_CancelLaunch(pending->request);
    delete pending;
}

// Closes the screen, runs the game and ends the process.
void RunAndEnd(LaunchRequest *request, const char *executable) {
    const std::string program = EX_GamePath(executable);
    GD_Stop();
    // The setup tool's lines come before the game's in a shared log.
    fflush(stdout);
    fflush(stderr);
    int start_error = 0;
    EX_RunGame(request, executable, &start_error);
    if (start_error != 0) {
        fprintf(stderr, "The game %s could not be started: %s\n", program.c_str(),
                start_error == EILSEQ ? "a path has no form the game could read"
                                      : strerror(start_error));
        exit(-1);
    }
    // A signal passed on to the game (SIGHUP, SIGINT, SIGQUIT, SIGTERM)
    // ends the setup tool by it, now that the response file is gone.
    P_EndIfSignalled();
    exit(0);
}

} // namespace

bool EX_StartGame(LaunchRequest *request, const char *executable) {
    if (!request->refusal.empty()) {
        GD_ShowMessage("Cannot launch", "%s", EX_FitToScreen(request->refusal).c_str());
        EX_CancelLaunch(request);
        return false;
    }
    // A response file that could not be written whole (a full disk) would
    // give the game only some of its arguments.
    if (fflush(request->file) != 0 || ferror(request->file)) {
        const std::string reason = strerror(errno);
        GD_ShowMessage("Cannot launch", "%s",
                       EX_FitToScreen("The response file for the game\n" + request->path +
                                      "\ncould not be written: " + reason + ".")
                           .c_str());
        EX_CancelLaunch(request);
        return false;
    }
    // The game must be there before anything is saved or the screen closes,
    // so that the user can still do something about it.
    const std::string program = EX_GamePath(executable);
    const ProgramFile state = program.empty() ? ProgramFile::missing : P_CheckProgramFile(program);
    if (state != ProgramFile::runnable) {
        const char *reason = state == ProgramFile::missing      ? "was not found"
                             : state == ProgramFile::not_a_file ? "is not a program file"
                                                                : "may not be run";
        GD_ShowMessage("Cannot launch", "%s",
                       EX_FitToScreen("The game\n" +
                                      (program.empty() ? std::string(executable) : program) + "\n" +
                                      reason + ".")
                           .c_str());
        EX_CancelLaunch(request);
        return false;
    }
    // The game reads its own path and the response file's in the system's
    // character set: a path it could not read refuses the start here, while
    // the user can still do something about it.
    for (const std::string *path : {&program, static_cast<const std::string *>(&request->path)}) {
        if (!P_PathForGame(*path)) {
            GD_ShowMessage("Cannot launch", "%s", EX_FitToScreen(UnreadableRefusal(*path)).c_str());
            EX_CancelLaunch(request);
            return false;
        }
    }
    // Settings that cannot be saved leave the choice to the user: go back,
    // or start the game with the settings already on disk.
    auto *pending = new PendingLaunch{request, executable};
    if (!EX_SaveConfiguration("Start the game", StartWithSettingsOnDisk, pending, LaunchGivenUp)) {
        return false;
    }
    delete pending;
    RunAndEnd(request, executable);
}

namespace {
void TestPressed(Widget *, void *executable) {
    EX_TestControls(static_cast<const char *>(executable));
}
} // namespace

WindowAction *EX_NewTestAction(const char *executable) {
    WindowAction *action = GD_MakeAction('t', "Test");
    GD_Connect(action, "pressed", TestPressed, const_cast<char *>(executable));
    return action;
}

void EX_TestControls(const char *executable) {
    Window *message =
        GD_ShowMessage("Starting Vorl", "%s", "Starting Vorl to test the\nsettings.  Please wait.");
    GD_PaintDesktop();

    char *main_path = EX_TempPath("tmp.cfg");
    char *extra_path = EX_TempPath("extratmp.cfg");
    // The copies lie where others may write: a file planted there is never
    // used, since the game would read its settings (a command line among
    // them).
    LaunchRequest *request = nullptr;
    bool ran = false;
    if (M_SaveConfigurationTo(main_path, extra_path)) {
        request = EX_TryNewLaunch();
        if (request == nullptr) {
            P_RemoveFile(main_path);
            P_RemoveFile(extra_path);
        }
    }
    if (request != nullptr) {
        EX_AddArg(request, "-testcontrols");
        // A quote in the temporary directory's path would end the quoted
        // path early, and a line feed would split it.
        if (strpbrk(main_path, "\"\n") != nullptr) {
            request->refusal = "The temporary directory's path holds a quote or a line break.";
        }
        EX_AddArg(request, "-config \"%s\"", main_path);
        EX_AddArg(request, "-extraconfig \"%s\"", extra_path);
        if (request->refusal.empty() && fflush(request->file) == 0 && !ferror(request->file)) {
            EX_RunGame(request, executable);
            ran = true;
        } else {
            EX_CancelLaunch(request);
        }
        P_RemoveFile(main_path);
        P_RemoveFile(extra_path);
    }
    if (ran) {
        GD_DismissWindow(message);
    } else {
        // The page stays, with the user's changes still unsaved.
        GD_DismissWindow(message);
        GD_ShowMessage(nullptr, "%s",
                       "The test could not start: the temporary\n"
                       "copies of the settings or the response\n"
                       "file could not be created or written.");
    }
    free(main_path);
    free(extra_path);
    P_ReleaseTempDirectory();
    // A signal that asked the setup tool to end while the game ran ends it
    // now that nothing is left behind.
    P_EndIfSignalled();
}
