// The Windows desktop calls the toolkit's back ends use: the wait on event
// handles and the message queue, the keyboard layout, the pixel density and
// the replace of a file, on the real system calls (under Wine on the build
// machine).
#include "platform/p_desktop.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// A manual-reset event, as WSAEventSelect's sockets signal, closed at the end.
struct Event {
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Event() { CloseHandle(handle); }
};

// Drops every message waiting in this thread's queue.
void EmptyQueue() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(WaitForHandles, TellsWhichHandlesAreSignalled) {
    struct Case {
        const char *what;
        bool set_first, set_second;
        int result, ready_first, ready_second;
    };
    const Case cases[] = {
        {"neither", false, false, P_WAIT_TIMEOUT, 0, 0},
        {"the second only", false, true, P_WAIT_HANDLE, 0, 1},
        {"both, found in one wait", true, true, P_WAIT_HANDLE, 1, 1},
    };
    for (const Case &c : cases) {
        Event first, second;
        if (c.set_first) {
            SetEvent(first.handle);
        }
        if (c.set_second) {
            SetEvent(second.handle);
        }
        void *handles[] = {first.handle, second.handle};
        int ready[] = {7, 7};
        EXPECT_EQ(P_WaitForHandles(handles, ready, 2, false, 20), c.result) << c.what;
        EXPECT_EQ(ready[0], c.ready_first) << c.what;
        EXPECT_EQ(ready[1], c.ready_second) << c.what;
    }
}

// A handle closed without being unwatched: its number is soon taken again
// by the system (the thread's message queue takes one), so a number far
// beyond any handle of the test stands for it.
TEST(WaitForHandles, AnInvalidHandleIsMarkedAndTheOthersStillCount) {
    Event live;
    void *const invalid = reinterpret_cast<void *>(static_cast<uintptr_t>(0x3FFFFFF0));
    void *handles[] = {invalid, live.handle};
    int ready[] = {0, 0};
    EXPECT_EQ(P_WaitForHandles(handles, ready, 2, true, 0), P_WAIT_TIMEOUT);
    EXPECT_EQ(ready[0], -1);
    EXPECT_EQ(ready[1], 0);
    SetEvent(live.handle);
    EXPECT_EQ(P_WaitForHandles(handles, ready, 2, false, 0), P_WAIT_HANDLE);
    EXPECT_EQ(ready[0], -1);
    EXPECT_EQ(ready[1], 1);
}

// An event set by another thread ends a wait that has no time-out.
TEST(WaitForHandles, WakesForAnEventSetWhileItSleeps) {
    Event event;
    EmptyQueue();
    std::thread setter([&] {
        Sleep(50);
        SetEvent(event.handle);
    });
    void *handles[] = {event.handle};
    int ready[] = {0};
    EXPECT_EQ(P_WaitForHandles(handles, ready, 1, true, -1), P_WAIT_HANDLE);
    EXPECT_EQ(ready[0], 1);
    setter.join();
}

// The queue's input counts only when asked for, and also when an earlier
// look (SDL's pump peeks before it takes) has seen it without taking it.
TEST(WaitForHandles, MessagesEndTheWaitOnlyWhenWatchedAlsoWhenAlreadySeen) {
    EmptyQueue();
    ASSERT_NE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0), 0);
    EXPECT_EQ(P_WaitForHandles(nullptr, nullptr, 0, false, 0), P_WAIT_TIMEOUT);
    MSG message;
    ASSERT_NE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE), 0);
    EXPECT_EQ(P_WaitForHandles(nullptr, nullptr, 0, true, 0), P_WAIT_MESSAGES);
    EmptyQueue();
    EXPECT_EQ(P_WaitForHandles(nullptr, nullptr, 0, true, 0), P_WAIT_TIMEOUT);
}

// The tests run without a display, where Wine's keyboard is the US one:
// the layout's own characters, unshifted, and none where the place has no
// key that types one.
TEST(LayoutCharacter, IsTheUnshiftedCharacterAtTheKeysPlace) {
    struct Case {
        int scancode;
        unsigned character;
    };
    const Case cases[] = {
        {0x10, 'q'}, {0x15, 'y'}, {0x1B, ']'}, {0x0C, '-'}, {0x02, '1'},
        {0x39, ' '}, {0x01, 0},   {0x3B, 0},   {0x00, 0},   {0x80, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(P_LayoutCharacter(c.scancode), c.character) << c.scancode;
    }
}

TEST(ScreenDpi, IsTheSystemsDpiForADpiAwareProgram) {
    SetProcessDPIAware();
    const int dpi = P_ScreenDpi();
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(dpi, GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    EXPECT_GT(dpi, 0);
}

TEST(ReplaceCrtFile, ReplacesAnExistingFileAndFailsWithoutASource) {
    char dir[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, dir), 0u);
    const std::string target = std::string(dir) + "p_desktop_test_target.txt";
    const std::string source = target + ".new";
    auto write = [](const std::string &path, const char *text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    auto read = [](const std::string &path) {
        std::ostringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    };
    write(target, "old");
    write(source, "new");
    EXPECT_EQ(P_ReplaceCrtFile(source.c_str(), target.c_str()), 1);
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(GetFileAttributesA(source.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(P_ReplaceCrtFile(source.c_str(), target.c_str()), 0);
    EXPECT_EQ(read(target), "new");
    std::remove(target.c_str());
}

// The shell opens a file address of a Windows path ("file:///C:/...") with
// the program its kind is registered to: here a command that copies the
// file it is given, registered for the test's own file kind.
TEST(OpenAddress, TheShellOpensAFileAddressOfADrivePath) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring dir = std::wstring(temp) + L"p_desktop_open";
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring page = dir + L"\\help page.qltest";
    const std::wstring copy = dir + L"\\opened.txt";
    DeleteFileW(copy.c_str());
    std::ofstream(page.c_str(), std::ios::binary) << "page";

    // Registered for this user, where Windows' shell looks first. Wine's
    // shell reads the machine's classes only, which a user may write there:
    // where the user's registration does not show, it goes there as well.
    const std::wstring command = L"cmd.exe /c copy \"%1\" \"" + copy + L"\"";
    auto register_kind = [&](HKEY root, const std::wstring &classes) {
        ASSERT_EQ(RegSetKeyValueW(root, (classes + L".qltest").c_str(), nullptr, REG_SZ,
                                  L"QuillaneTest.Page", sizeof L"QuillaneTest.Page"),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetKeyValueW(root,
                                  (classes + L"QuillaneTest.Page\\shell\\open\\command").c_str(),
                                  nullptr, REG_SZ, command.c_str(),
                                  static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    };
    auto unregister_kind = [](HKEY root, const std::wstring &classes) {
        RegDeleteTreeW(root, (classes + L".qltest").c_str());
        RegDeleteTreeW(root, (classes + L"QuillaneTest.Page").c_str());
    };
    const std::wstring user_classes = L"Software\\Classes\\";
    register_kind(HKEY_CURRENT_USER, user_classes);
    HKEY shown = nullptr;
    const bool merged =
        RegOpenKeyExW(HKEY_CLASSES_ROOT, L".qltest", 0, KEY_READ, &shown) == ERROR_SUCCESS;
    if (merged) {
        RegCloseKey(shown);
    } else {
        register_kind(HKEY_CLASSES_ROOT, L"");
    }

    // C:\users\...\help page.qltest as the address the help pages get.
    std::string address = "file:///";
    for (const wchar_t c : page) {
        if (c == L'\\') {
            address += '/';
        } else if (c == L' ') {
            address += "%20";
        } else {
            address += static_cast<char>(c);
        }
    }
    EXPECT_EQ(address.rfind("file:///C:/", 0), 0u) << address;
    EXPECT_EQ(P_OpenAddress(address.c_str()), 1) << address;
    // The command runs on its own: its copy is waited for, a while at most.
    for (int i = 0; i < 200 && GetFileAttributesW(copy.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
        Sleep(50);
    }
    std::ostringstream opened;
    opened << std::ifstream(copy.c_str(), std::ios::binary).rdbuf();
    EXPECT_EQ(opened.str(), "page");

    unregister_kind(HKEY_CURRENT_USER, user_classes);
    if (!merged) {
        unregister_kind(HKEY_CLASSES_ROOT, L"");
    }
    DeleteFileW(copy.c_str());
    DeleteFileW(page.c_str());
    RemoveDirectoryW(dir.c_str());
}

TEST(OpenAddress, AnAddressTheShellCannotOpenIsRefused) {
    EXPECT_EQ(P_OpenAddress(""), 0);
    EXPECT_EQ(P_OpenAddress("file:///C:/no/such/place/p_desktop_test.qltest-none"), 0);
}

} // namespace
