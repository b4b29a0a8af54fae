// A stand-in for the game, for the tests of the launch under Wine: a window
// program with a narrow `main`, as the games are. It records what it was
// given, in the files of the directory QUILLANE_STANDIN_RECORD names:
//   "command"  its command line as the narrow C runtime sees it
//   "args"     each argument, one a line
//   "rsp"      the bytes of the response file its first argument names
//              (after the "@"), opened by that narrow path; "<cannot open>"
//              where it cannot be
//   "handle"   "written" when the handle QUILLANE_STANDIN_HANDLE names
//              could be written (it was inherited), else "not written"
//   "window"   "answered" when the window QUILLANE_STANDIN_WINDOW names (by
//              its handle's number, or its class) handled a message sent to
//              it while the game ran, else "hung"; then Escape and a click
//              are typed at it
// Then, where QUILLANE_STANDIN_WAIT names an event, it waits (up to 30 s,
// Ctrl+C ignored) until the event is set, and records in "waited" whether
// it was. It writes "game output" on
// standard output and "game error" on standard error, and ends with the status
// QUILLANE_STANDIN_STATUS (0 without it).
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>

#include <windows.h>

namespace {

std::wstring Variable(const wchar_t *name) {
    wchar_t value[32768];
    const DWORD length = GetEnvironmentVariableW(name, value, 32768);
    return length > 0 && length < 32768 ? std::wstring(value, length) : std::wstring();
}

void Record(const std::wstring &dir, const wchar_t *name, const std::string &contents) {
    FILE *file = _wfopen((dir + L"\\" + name).c_str(), L"wb");
    if (file != nullptr) {
        fwrite(contents.data(), 1, contents.size(), file);
        fclose(file);
    }
}

std::string ReadNarrow(const char *path) {
    FILE *file = fopen(path, "rb");
    if (file == nullptr) {
        return "<cannot open>";
    }
    std::string contents;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0) {
        contents.append(chunk, got);
    }
    fclose(file);
    return contents;
}

} // namespace

int main(int argc, char **argv) {
    const std::wstring wait = Variable(L"QUILLANE_STANDIN_WAIT");
    if (!wait.empty()) {
        // A game that Ctrl+C does not end: the console does not reach a
        // window program on Windows (Wine attaches it all the same), and a
        // game may take the keys as its own.
        SetConsoleCtrlHandler(nullptr, TRUE);
    }
    const std::wstring dir = Variable(L"QUILLANE_STANDIN_RECORD");
    if (!dir.empty()) {
        Record(dir, L"command", GetCommandLineA());
        std::string args;
        for (int i = 0; i < argc; ++i) {
            args += std::string(argv[i]) + "\n";
        }
        Record(dir, L"args", args);
        Record(dir, L"rsp", argc > 1 && argv[1][0] == '@' ? ReadNarrow(argv[1] + 1) : "<none>");
        const std::wstring handle = Variable(L"QUILLANE_STANDIN_HANDLE");
        if (!handle.empty()) {
            const auto value = reinterpret_cast<HANDLE>(std::wcstoull(handle.c_str(), nullptr, 10));
            DWORD written = 0;
            const bool wrote = GetFileType(value) == FILE_TYPE_PIPE &&
                               WriteFile(value, "x", 1, &written, nullptr) && written == 1;
            Record(dir, L"handle", wrote ? "written" : "not written");
        }
        const std::wstring window = Variable(L"QUILLANE_STANDIN_WINDOW");
        if (!window.empty()) {
            // A number, or the class of the window to find (SDL's, "SDL_app").
            const auto value =
                iswdigit(window[0])
                    ? reinterpret_cast<HWND>(std::wcstoull(window.c_str(), nullptr, 10))
                    : FindWindowW(window.c_str(), nullptr);
            DWORD_PTR answer = 0;
            const bool answered =
                SendMessageTimeoutW(value, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) != 0;
            // Typed at the setup tool's window while the game runs: dropped.
            PostMessageW(value, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageW(value, WM_KEYUP, VK_ESCAPE, 0);
            PostMessageW(value, WM_LBUTTONDOWN, 0, 0);
            Record(dir, L"window", answered ? "answered" : "hung");
        }
    }
    if (!wait.empty()) {
        bool set = false;
        if (HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, wait.c_str())) {
            set = WaitForSingleObject(event, 30000) == WAIT_OBJECT_0;
            CloseHandle(event);
        }
        Record(dir, L"waited", set ? "set" : "not set");
    }
    fputs("game output\n", stdout);
    fputs("game error\n", stderr);
    fflush(stdout);
    fflush(stderr);
    const std::wstring status = Variable(L"QUILLANE_STANDIN_STATUS");
    return status.empty() ? 0 : static_cast<int>(std::wcstol(status.c_str(), nullptr, 10));
}
