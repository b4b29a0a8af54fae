// Running the game on Windows: CreateProcessW with the standard handles
// alone, and a wait that keeps the thread's windows answering.
#include "platform/p_process.h"

#include <cerrno>
#include <csignal>
#include <vector>

#include "platform/p_charset.h"
#include "platform/p_signals.h"
#include "platform/p_terminal.h"
#include "platform/windows/p_win_file.h"

#include <windows.h>

namespace {

// The console event that reached the setup tool during the wait; written on
// the thread the system starts for the event.
volatile LONG console_signal = 0;
int ending_signal = 0;

void NoteConsoleEvent(int sig, P_SignalInfo *, void *) {
    InterlockedExchange(&console_signal, sig);
}

// Wide form of text in the ANSI code page: what the game's C runtime turns
// back into the same bytes.
std::wstring WideFromAnsi(const std::string &text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    }
    return wide;
}

// Keys pressed and mouse buttons pressed, in the window or on its frame
// (and the characters and wheel turns they make): dropped while the game
// runs, so that nothing typed for the game reaches the setup tool's window
// afterwards (nor moves or closes it meanwhile). Releases go through: a key
// held when the game started would otherwise stay held for the window, and
// repeat.
bool IsPress(UINT message) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
    case WM_UNICHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
    case WM_NCXBUTTONDOWN:
    case WM_NCXBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// Handles the messages waiting in the thread's queue. A request to quit is
// kept, to be posted again once the wait is over.
void HandleMessages(bool *quit, WPARAM *quit_code) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            *quit = true;
            *quit_code = message.wParam;
        } else if (!IsPress(message.message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// Waits for the process to end, handling the thread's messages meanwhile.
bool WaitForEnd(HANDLE process) {
    bool quit = false;
    WPARAM quit_code = 0;
    bool ended = false;
    while (!ended) {
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(1, &process, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0) {
            ended = true;
        } else if (woken == WAIT_OBJECT_0 + 1) {
            HandleMessages(&quit, &quit_code);
        } else {
            break; // the handle is no longer one to wait on
        }
    }
    // Input that came in while the game ended is the game's too.
    HandleMessages(&quit, &quit_code);
    if (quit) {
        PostQuitMessage(static_cast<int>(quit_code));
    }
    return ended;
}

// Inheritable copies of the standard handles the setup tool has, for the
// game, closed when the start is over.
class StandardHandles {
  public:
    StandardHandles() {
        const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        for (int i = 0; i < 3; ++i) {
            const HANDLE handle = GetStdHandle(which[i]);
            HANDLE copy = nullptr;
            if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
                DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                                DUPLICATE_SAME_ACCESS)) {
                copies_[i] = copy;
                list_.push_back(copy);
            }
        }
    }
    StandardHandles(const StandardHandles &) = delete;
    StandardHandles &operator=(const StandardHandles &) = delete;
    ~StandardHandles() {
        for (HANDLE copy : list_) {
            CloseHandle(copy);
        }
    }
    HANDLE input() const { return copies_[0]; }
    HANDLE output() const { return copies_[1]; }
    HANDLE error() const { return copies_[2]; }
    // The handles to hand on, each once.
    std::vector<HANDLE> &list() { return list_; }

  private:
    HANDLE copies_[3] = {nullptr, nullptr, nullptr};
    std::vector<HANDLE> list_;
};

// Starts the command line with the standard handles alone inherited: the
// list of handles to inherit names them, so that any other inheritable
// handle of the process (a socket, a file) stays with it. Without any
// standard handle nothing is inherited.
bool Start(std::wstring &command_line, PROCESS_INFORMATION *process) {
    StandardHandles handles;
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    if (handles.list().empty()) {
        startup.StartupInfo.cb = sizeof(startup.StartupInfo);
        return CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup.StartupInfo, process) != 0;
    }
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributes(size);
    auto *list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
        return false;
    }
    bool started = false;
    if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.list().data(),
                                  handles.list().size() * sizeof(HANDLE), nullptr, nullptr)) {
        startup.lpAttributeList = list;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = handles.input();
        startup.StartupInfo.hStdOutput = handles.output();
        startup.StartupInfo.hStdError = handles.error();
        started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                 EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                 &startup.StartupInfo, process) != 0;
    }
    const DWORD error = GetLastError();
    DeleteProcThreadAttributeList(list);
    SetLastError(error);
    return started;
}

} // namespace

std::string P_OwnExecutablePath() {
    // A path longer than MAX_PATH is cut to the buffer's size without a
    // failure: the buffer grows until the path fits with room to spare.
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return P_WideToUtf8(path);
        }
        if (path.size() >= 32768) {
            return {}; // longer than any path the system takes
        }
        path.resize(path.size() * 2);
    }
}

ProgramFile P_CheckProgramFile(const std::string &path) {
    const DWORD attributes = GetFileAttributesW(P_Utf8ToWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return ProgramFile::missing;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        return ProgramFile::not_a_file;
    }
    return ProgramFile::runnable;
}

int P_RunAndWait(const std::string &program, const std::string &argument, int *start_error) {
    if (start_error != nullptr) {
        *start_error = 0;
    }
    ending_signal = 0;
    std::wstring command_line =
        L"\"" + WideFromAnsi(program) + L"\" \"" + WideFromAnsi(argument) + L"\"";

    EndingActions saved;
    InterlockedExchange(&console_signal, 0);
    P_InstallEndingHandlers(NoteConsoleEvent, &saved);
    P_ReleaseTerminal();
    PROCESS_INFORMATION process{};
    const bool started = Start(command_line, &process);
    if (!started && start_error != nullptr) {
        *start_error = P_ErrnoOf(GetLastError());
    }
    int result = -1;
    if (started) {
        CloseHandle(process.hThread);
        DWORD status = 0;
        if (WaitForEnd(process.hProcess) && GetExitCodeProcess(process.hProcess, &status)) {
            result = static_cast<int>(status);
        }
        CloseHandle(process.hProcess);
    }
    // Ctrl+C, Ctrl+Break or the closing of the console the setup tool was
    // started from asked it to end: it does once the game has ended and the
    // caller has cleaned up. The game, a window program, has no console to
    // be told by, and goes on until the user ends it.
    ending_signal = static_cast<int>(console_signal);
    P_RetakeTerminal();
    P_RestoreEndingHandlers(saved);
    return result;
}

int P_EndingSignal() {
    return ending_signal;
}

void P_EndIfSignalled() {
    if (ending_signal != 0) {
        P_EndBySignal(ending_signal);
    }
}
