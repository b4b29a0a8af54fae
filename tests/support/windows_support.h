// The Windows forms of the test helpers that POSIX gives by fork and wait:
// temporary directories, the environment, and child cases run in a new
// process of the test program itself.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include <windows.h>

#include "platform/p_charset.h"

namespace test_support {

using ChildCaseBody = int (*)(const std::vector<std::string> &args);
inline std::map<std::string, ChildCaseBody> &ChildCases();

// Sets (or, with a null value, unsets) a variable of this process's
// environment, in the C runtime's copy (getenv) and the system's (which a
// child process inherits) alike.
inline void SetEnv(const char *name, const char *value) {
    _putenv_s(name, value != nullptr ? value : "");
    SetEnvironmentVariableW(P_Utf8ToWide(name).c_str(),
                            value != nullptr ? P_Utf8ToWide(value).c_str() : nullptr);
}

// A new directory under the system's temporary directory, as UTF-8.
inline std::string MakeTempDirectory() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) {
        abort();
    }
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::wstring path = std::wstring(temp) + L"quillane-test-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++counter);
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            return P_WideToUtf8(path);
        }
    }
    abort();
}

// One argument quoted for a command line, as the C runtime splits it.
inline std::wstring QuotedArgument(const std::wstring &arg) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// The option that names the case a child runs, followed by its arguments.
inline constexpr wchar_t child_option[] = L"--quillane-child-case";

// A child case running in a new process of this test program, which runs
// the test being run here as far as GoogleTest's start and then only the
// case.
class ChildProcess {
  public:
    // `flags` are CreateProcessW's (a process group of its own, say).
    ChildProcess(const std::string &name, const std::vector<std::string> &args, DWORD flags = 0) {
        wchar_t self[MAX_PATH + 1];
        GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter =
            test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "*";
        std::wstring line = QuotedArgument(self) + L" " +
                            QuotedArgument(P_Utf8ToWide("--gtest_filter=" + filter)) + L" " +
                            child_option + L" " + QuotedArgument(P_Utf8ToWide(name));
        for (const std::string &arg : args) {
            line += L" " + QuotedArgument(P_Utf8ToWide(arg));
        }
        fflush(stdout);
        fflush(stderr);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                            &startup, &process)) {
            ADD_FAILURE() << "cannot start the child case " << name;
            return;
        }
        CloseHandle(process.hThread);
        process_ = process.hProcess;
        id_ = process.dwProcessId;
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ~ChildProcess() {
        if (process_ != nullptr) {
            Kill();
            CloseHandle(process_);
        }
    }

    // Ends the child at once (where it has not ended yet), as a crash would.
    void Kill() {
        if (process_ != nullptr) {
            TerminateProcess(process_, 137);
        }
    }
    // Waits for the child's end; its status (-1 where it never started).
    int Wait() {
        if (process_ == nullptr) {
            return -1;
        }
        WaitForSingleObject(process_, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process_, &status);
        return static_cast<int>(status);
    }

    DWORD id() const { return id_; }

  private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// Runs the child case `name` with `args` and gives the status it returned.
inline int RunChildCase(const std::string &name, const std::vector<std::string> &args) {
    return ChildProcess(name, args).Wait();
}

// Ends this process at once, as a crash or a kill would, with the status a
// POSIX kill gives (128 + 9): nothing is flushed or cleaned up.
[[noreturn]] inline void KillThisProcess() {
    TerminateProcess(GetCurrentProcess(), 137);
    abort();
}

// In a child started by RunChildCase: once the test program is set up,
// runs the case named on the command line and ends with its status, before
// any test runs.
class ChildCaseRunner : public testing::Environment {
  public:
    void SetUp() override {
        int count = 0;
        wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &count);
        for (int i = 0; argv != nullptr && i + 1 < count; ++i) {
            if (std::wstring(argv[i]) != child_option) {
                continue;
            }
            const std::string name = P_WideToUtf8(argv[i + 1]);
            std::vector<std::string> args;
            for (int j = i + 2; j < count; ++j) {
                args.push_back(P_WideToUtf8(argv[j]));
            }
            LocalFree(argv);
            const auto found = ChildCases().find(name);
            const int status = found != ChildCases().end() ? found->second(args) : 126;
            fflush(stdout);
            fflush(stderr);
            _exit(status);
        }
        LocalFree(argv);
    }
};

inline testing::Environment *const child_case_runner =
    testing::AddGlobalTestEnvironment(new ChildCaseRunner);

} // namespace test_support
