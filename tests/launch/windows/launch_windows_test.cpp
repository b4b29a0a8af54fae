// Running the game on Windows, under Wine: a copy of this test program
// stands in for the setup tool, beside the stand-in game quillane-vorl.exe
// (standin_game.cpp), which records what it was given. What the game reads
// is narrow text in the ANSI code page (1252 in the test prefix).
#include "launch/launch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "app/su_game.h"
#include "platform/p_charset.h"
#include "platform/p_process.h"
#include "support/args.h"
#include "support/test_support.h"

namespace {

constexpr const char *CAFE = "caf\xc3\xa9";                          // "é" in UTF-8
constexpr const char *CYRILLIC = "\xd0\x92\xd0\xb0\xd1\x81\xd1\x8f"; // four letters

std::wstring Wide(const std::string &text) {
    return P_Utf8ToWide(text);
}

std::string ReadBytes(const std::string &path) {
    std::ifstream in(std::filesystem::path(Wide(path)), std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool Exists(const std::string &path) {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Makes the directory and the ones above it.
void MakeDirectories(const std::string &path) {
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
        CreateDirectoryW(Wide(path.substr(0, at)).c_str(), nullptr);
    }
    CreateDirectoryW(Wide(path).c_str(), nullptr);
}

// A window of the helper's own, standing for the setup tool's window that
// the test run leaves open: it counts the keys and buttons pressed at it.
int presses_seen = 0;

LRESULT CALLBACK CountPresses(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR ||
        message == WM_LBUTTONDOWN) {
        ++presses_seen;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND MakeWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = CountPresses;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"QuillaneLaunchTest";
    RegisterClassW(&window_class);
    // A window for messages alone, which needs no display.
    return CreateWindowW(L"QuillaneLaunchTest", L"launch test", 0, 0, 0, 0, 0, HWND_MESSAGE,
                         nullptr, window_class.hInstance, nullptr);
}

// In the copy of this test program that a test runs beside the stand-in:
// launches it with the own arguments `args` and prints what came of it.
// "--window" first makes a window that the game sends to and types at.
TEST_CHILD_CASE(LaunchTheStandIn) {
    std::vector<std::string> own = args;
    const bool with_window = !own.empty() && own[0] == "--window";
    if (with_window) {
        own.erase(own.begin());
    }
    own.insert(own.begin(), "quillane-setup");
    test_support::SetArgs(own);
    SU_ApplyProfile(&game_profiles[0]);

    // An inheritable handle of the setup tool's, which the game must not get.
    HANDLE read_end = nullptr, write_end = nullptr;
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) {
        return 2;
    }
    SetEnvironmentVariableW(
        L"QUILLANE_STANDIN_HANDLE",
        std::to_wstring(reinterpret_cast<unsigned long long>(write_end)).c_str());
    HWND window = nullptr;
    if (with_window) {
        window = MakeWindow();
        if (window == nullptr) {
            return 3;
        }
        SetEnvironmentVariableW(
            L"QUILLANE_STANDIN_WINDOW",
            std::to_wstring(reinterpret_cast<unsigned long long>(window)).c_str());
    }

    LaunchRequest *request = EX_NewLaunch();
    EX_AddArg(request, "-connect %s", "127.0.0.1");
    EX_AddOwnArgs(request);
    printf("path %s\n", request->path.c_str());
    if (!request->refusal.empty()) {
        printf("refused %s\n", request->refusal.c_str());
        EX_CancelLaunch(request);
        return 0;
    }
    int start_error = 0;
    const int result = EX_RunGame(request, SU_ExecutableName(), &start_error);
    printf("result %d\nstart error %d\n", result, start_error);
    CloseHandle(write_end);
    DWORD waiting = 0;
    PeekNamedPipe(read_end, nullptr, 0, nullptr, &waiting, nullptr);
    printf("inherited pipe %lu\n", static_cast<unsigned long>(waiting));
    if (window != nullptr) {
        // What the game typed at the window is gone from its queue.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        printf("window presses %d\n", presses_seen);
    }
    return 0;
}

// In the copy of this test program beside the stand-in, on a console of
// its own: launches the stand-in, and while it runs has the console send
// Ctrl+C, then lets the game end. Cleans up as the menu's launch does, then
// ends by the ending signal the wait took, if any.
TEST_CHILD_CASE(CtrlCWhileTheGameRuns) {
    FreeConsole();
    if (!AllocConsole()) {
        return 99;
    }
    test_support::SetArgs({"quillane-setup"});
    SU_ApplyProfile(&game_profiles[0]);
    const std::wstring name = L"QuillaneStandInGo" + std::to_wstring(GetCurrentProcessId());
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    SetEnvironmentVariableW(L"QUILLANE_STANDIN_WAIT", name.c_str());
    wchar_t record[32768];
    const DWORD length = GetEnvironmentVariableW(L"QUILLANE_STANDIN_RECORD", record, 32768);
    const std::wstring started = std::wstring(record, length) + L"\\args";
    // Once the game has started: Ctrl+C to every program of the console.
    std::thread typist([&] {
        for (int i = 0; i < 3000 && GetFileAttributesW(started.c_str()) == INVALID_FILE_ATTRIBUTES;
             ++i) {
            Sleep(10);
        }
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        Sleep(500);
        SetEvent(go);
    });
    LaunchRequest *request = EX_NewLaunch();
    EX_RunGame(request, SU_ExecutableName());
    typist.join();
    CloseHandle(go);
    P_EndIfSignalled();
    return 0;
}

// A run of the helper in a copy of this program in `bin` (with the stand-in
// beside it), with TMP and TEMP set to `temp` and the given environment.
struct Launch {
    std::string record, out;
    int status = -1;

    Launch(const std::string &bin, const std::string &temp, const std::vector<std::string> &args,
           const std::vector<std::pair<std::wstring, std::wstring>> &env = {},
           const wchar_t *child_case = L"LaunchTheStandIn") {
        record = test_support::MakeTempDirectory();
        MakeDirectories(bin);
        MakeDirectories(temp);
        const std::string own = P_OwnExecutablePath();
        const std::string own_dir = own.substr(0, own.rfind('\\') + 1);
        const std::string copy = bin + "\\launch-helper.exe";
        EXPECT_TRUE(CopyFileW(Wide(own).c_str(), Wide(copy).c_str(), FALSE)) << copy;
        EXPECT_TRUE(CopyFileW(Wide(own_dir + "quillane-vorl.exe").c_str(),
                              Wide(bin + "\\quillane-vorl.exe").c_str(), FALSE));

        std::vector<std::pair<std::wstring, std::wstring>> all = {
            {L"TMP", Wide(temp)},
            {L"TEMP", Wide(temp)},
            {L"QUILLANE_STANDIN_RECORD", Wide(record)},
        };
        all.insert(all.end(), env.begin(), env.end());
        std::vector<std::pair<std::wstring, std::wstring>> saved;
        for (const auto &[name, value] : all) {
            wchar_t old[32768];
            const DWORD length = GetEnvironmentVariableW(name.c_str(), old, 32768);
            saved.emplace_back(name, length > 0 ? std::wstring(old, length) : L"\x01");
            SetEnvironmentVariableW(name.c_str(), value.c_str());
        }

        const std::wstring out_path = Wide(record + "\\helper-out");
        SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
        HANDLE out_file = CreateFileW(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                      &inheritable, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out_file;
        startup.hStdError = out_file;
        // The child case runs before any test of the copy.
        std::wstring line = test_support::QuotedArgument(Wide(copy)) + L" " +
                            test_support::child_option + L" " + child_case;
        for (const std::string &arg : args) {
            line += L" " + test_support::QuotedArgument(Wide(arg));
        }
        PROCESS_INFORMATION process{};
        if (CreateProcessW(Wide(copy).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           nullptr, &startup, &process)) {
            WaitForSingleObject(process.hProcess, INFINITE);
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            status = static_cast<int>(code);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        } else {
            ADD_FAILURE() << "cannot start " << copy << ": error " << GetLastError();
        }
        CloseHandle(out_file);
        for (const auto &[name, value] : saved) {
            SetEnvironmentVariableW(name.c_str(), value == L"\x01" ? nullptr : value.c_str());
        }
        // Standard output in text mode: line ends as the program wrote them.
        for (char c : ReadBytes(record + "\\helper-out")) {
            if (c != '\r') {
                out += c;
            }
        }
    }

    std::string Recorded(const char *name) const { return ReadBytes(record + "\\" + name); }
    bool Says(const std::string &text) const { return out.find(text) != std::string::npos; }
};

class LaunchOnWindows : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 1252u) << "the tests expect the ANSI code page of the test prefix";
        root_ = test_support::MakeTempDirectory();
    }
    std::string root_;
};

// The game beside the setup tool gets "@" and the response file's path
// from the user's temporary directory, the file holds its arguments (each
// line ended as Windows ends text lines), its
// status comes back once (259, the system's "still running", too), and the
// file is gone after.
TEST_F(LaunchOnWindows, TheGameGetsTheResponseFileAndItsStatusIsReadOnce) {
    for (const int status : {3, 259, 0}) {
        SCOPED_TRACE(status);
        const std::string bin = root_ + "\\bin" + std::to_string(status);
        const std::string temp = root_ + "\\temp" + std::to_string(status);
        Launch launch(bin, temp, {"-nogui", "C:\\my games\\a b.wad"},
                      {{L"QUILLANE_STANDIN_STATUS", std::to_wstring(status)}});
        ASSERT_EQ(launch.status, 0) << launch.out;
        EXPECT_TRUE(launch.Says("result " + std::to_string(status) + "\n")) << launch.out;
        EXPECT_EQ(launch.Recorded("command"),
                  "\"" + bin + "\\quillane-vorl.exe\" \"@" + temp + "\\quillane.rsp\"");
        EXPECT_EQ(launch.Recorded("args"),
                  bin + "\\quillane-vorl.exe\n@" + temp + "\\quillane.rsp\n");
        EXPECT_EQ(launch.Recorded("rsp"),
                  "-connect 127.0.0.1\r\n-nogui\r\n\"C:\\my games\\a b.wad\"\r\n");
        EXPECT_FALSE(Exists(temp + "\\quillane.rsp"));
    }
}

// Only the standard handles reach the game: an inheritable pipe of the
// setup tool's is not written, and the game's output lands where the setup
// tool's goes.
TEST_F(LaunchOnWindows, OnlyTheStandardHandlesReachTheGame) {
    Launch launch(root_ + "\\bin", root_ + "\\temp", {});
    ASSERT_EQ(launch.status, 0) << launch.out;
    EXPECT_TRUE(launch.Says("result 0\n")) << launch.out;
    EXPECT_EQ(launch.Recorded("handle"), "not written");
    EXPECT_TRUE(launch.Says("inherited pipe 0\n")) << launch.out;
    EXPECT_TRUE(launch.Says("game output\n")) << launch.out;
    EXPECT_TRUE(launch.Says("game error\n")) << launch.out;
}

// While the game runs, the setup tool's window answers messages sent to it,
// so that the system never takes it as hung; what is typed at it meanwhile
// is dropped.
TEST_F(LaunchOnWindows, TheWindowAnswersWhileTheGameRunsAndDropsItsInput) {
    Launch launch(root_ + "\\bin", root_ + "\\temp", {"--window"});
    ASSERT_EQ(launch.status, 0) << launch.out;
    EXPECT_TRUE(launch.Says("result 0\n")) << launch.out;
    EXPECT_EQ(launch.Recorded("window"), "answered");
    EXPECT_TRUE(launch.Says("window presses 0\n")) << launch.out;
}

// Ctrl+C at the setup tool's console while the game runs does not end it
// at once: the game goes on until it ends, the response file is removed,
// and then the setup tool ends as Ctrl+C ends a program.
TEST_F(LaunchOnWindows, CtrlCWhileTheGameRunsEndsTheSetupToolAfterTheGame) {
    const std::string temp = root_ + "\\temp";
    Launch launch(root_ + "\\bin", temp, {}, {}, L"CtrlCWhileTheGameRuns");
    EXPECT_EQ(static_cast<DWORD>(launch.status), static_cast<DWORD>(STATUS_CONTROL_C_EXIT))
        << launch.out;
    EXPECT_EQ(launch.Recorded("waited"), "set") << "the game was let end";
    EXPECT_TRUE(Exists(temp));
    EXPECT_FALSE(Exists(temp + "\\quillane.rsp"));
}

// Paths in the response file, the response file's own path and the game's
// path reach the game in the ANSI code page: "é" as its byte there, a name
// the code page cannot spell by its short form, which the game opens.
TEST_F(LaunchOnWindows, PathsReachTheGameInTheAnsiCodePageOrTheirShortForm) {
    const std::string cafe = root_ + "\\" + CAFE;
    const std::string cyrillic = root_ + "\\" + CYRILLIC;
    MakeDirectories(cyrillic);
    const std::string data = cyrillic + "\\" + CYRILLIC + ".wad";
    std::ofstream(std::filesystem::path(Wide(data))) << "data";
    const std::optional<std::string> data_short = P_PathForGame(data);
    ASSERT_TRUE(data_short.has_value());
    // One with a blank, which the setup tool passes on in quotes: its short
    // form stands inside them.
    const std::string quoted = cyrillic + "\\two words.wad";
    std::ofstream(std::filesystem::path(Wide(quoted))) << "data";
    const std::optional<std::string> quoted_short = P_PathForGame(quoted);
    ASSERT_TRUE(quoted_short.has_value());
    struct Case {
        const char *what;
        std::string bin, temp;
    };
    const Case cases[] = {
        {"é", cafe + "\\bin", cafe + "\\temp"},
        {"Cyrillic", cyrillic + "\\bin", cyrillic + "\\temp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Launch launch(c.bin, c.temp, {"-file", cafe + "\\a.wad", data, quoted});
        ASSERT_EQ(launch.status, 0) << launch.out;
        ASSERT_TRUE(launch.Says("result 0\n")) << launch.out;
        const std::string game = *P_PathForGame(c.bin + "\\quillane-vorl.exe");
        const std::string response = *P_PathForGame(c.temp);
        EXPECT_EQ(launch.Recorded("args"), game + "\n@" + response + "\\quillane.rsp\n");
        EXPECT_EQ(launch.Recorded("rsp"), "-connect 127.0.0.1\r\n-file\r\n" + *P_TextForGame(cafe) +
                                              "\\a.wad\r\n" + *data_short + "\r\n\"" +
                                              *quoted_short + "\"\r\n");
    }
    // "é" is spelled as it is, and the Cyrillic names only by short forms.
    EXPECT_NE(P_TextForGame(cafe)->find('\xe9'), std::string::npos);
    EXPECT_EQ(P_TextForGame(cyrillic), std::nullopt);
}

// An argument the code page cannot spell that names no file has no short
// form: the launch is refused, naming it, and the game does not run.
TEST_F(LaunchOnWindows, AnArgumentWithoutAFormForTheGameRefusesTheLaunch) {
    const std::string missing = root_ + "\\" + CYRILLIC + "\\missing.wad";
    const std::string temp = root_ + "\\temp";
    Launch launch(root_ + "\\bin", temp, {"-file", missing});
    ASSERT_EQ(launch.status, 0) << launch.out;
    EXPECT_TRUE(launch.Says("refused The game could not read\n" + missing + "\n")) << launch.out;
    EXPECT_EQ(launch.Recorded("args"), "<missing>");
    EXPECT_FALSE(Exists(temp + "\\quillane.rsp"));
}

} // namespace
