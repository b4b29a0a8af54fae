// Small helpers shared by the tests: temporary directories, files, and
// running code or the program in a child process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#ifdef _WIN32
#include "support/windows_support.h"
#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace test_support {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
  public:
    TempDir() {
#ifdef _WIN32
        path_ = MakeTempDirectory();
#else
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillane-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            abort();
        }
        path_ = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const {
        return path_;
    }
    std::string operator/(const std::string &name) const {
        return path_ + "/" + name;
    }

  private:
    std::string path_;
};

inline std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const std::string &path, const std::string &contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

#ifndef _WIN32
// Sets (or, with a null value, unsets) a variable of this process's
// environment.
inline void SetEnv(const char *name, const char *value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}
#endif

// Sets (or, with a null value, unsets) an environment variable for the
// lifetime of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char *name, const char *value) : name_(name) {
        if (const char *old = getenv(name)) {
            old_ = old;
        }
        SetEnv(name, value);
    }
    ~ScopedEnv() { SetEnv(name_.c_str(), old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// The file that takes output away unread.
#ifdef _WIN32
inline constexpr char null_device[] = "NUL";
#else
inline constexpr char null_device[] = "/dev/null";
#endif

// The status a child case or program ends with after a fatal error, which
// exits with -1: POSIX keeps its low eight bits, Windows the whole value.
#ifdef _WIN32
inline constexpr int fatal_error_status = -1;
#else
inline constexpr int fatal_error_status = 255;
#endif

inline bool Exists(const std::string &path) {
    return std::filesystem::exists(path);
}

// Cases that a test runs in a child process of its own test program, by
// name, with arguments: where no process can be forked (Windows), the
// child is the test program started afresh, told which case to run. A case
// is defined at namespace scope:
//
//   TEST_CHILD_CASE(SaveTheFile) { ...args[0]...; return status; }
//
// and run by RunChildCase("SaveTheFile", {path}), which gives the status it
// returned (or 128 + signal, as RunInChild does; KillThisProcess gives 137).
using ChildCaseBody = int (*)(const std::vector<std::string> &args);

inline std::map<std::string, ChildCaseBody> &ChildCases() {
    static std::map<std::string, ChildCaseBody> cases;
    return cases;
}

struct ChildCaseRegistration {
    ChildCaseRegistration(const char *name, ChildCaseBody body) { ChildCases()[name] = body; }
};

#define TEST_CHILD_CASE(name)                                                                      \
    int name(const std::vector<std::string> &args);                                                \
    const test_support::ChildCaseRegistration name##_registration(#name, name);                    \
    int name([[maybe_unused]] const std::vector<std::string> &args)

#ifndef _WIN32
inline int RunInChild(const std::function<void()> &body);

inline int RunChildCase(const std::string &name, const std::vector<std::string> &args) {
    const ChildCaseBody body = ChildCases().at(name);
    return RunInChild([&] {
        const int status = body(args);
        fflush(stdout);
        fflush(stderr);
        _exit(status);
    });
}

// Ends this process at once, as a crash or a kill would: nothing is
// flushed or cleaned up.
[[noreturn]] inline void KillThisProcess() {
    raise(SIGKILL);
    _exit(137);
}
#endif

#ifndef _WIN32
// Runs `body` in a forked child, which ends with status 0 when the body
// returns; gives the child's exit status (or 128 + signal). The program's
// state is global and set up once per process, so every test that binds a
// game runs in its own child.
inline int RunInChild(const std::function<void()> &body) {
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        fflush(stdout);
        fflush(stderr);
        _exit(0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status);
}

struct ProgramResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs a program with the given arguments in `dir`, its standard output and
// error captured; `env` entries ("NAME=value", or "NAME" to unset) change
// the inherited environment.
inline ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                                const std::string &dir, const std::vector<std::string> &env = {}) {
    TempDir capture;
    const std::string out_path = capture / "out", err_path = capture / "err";
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr)) {
            _exit(127);
        }
        if (!freopen("/dev/null", "r", stdin)) {
            _exit(127);
        }
        if (chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        for (const std::string &entry : env) {
            size_t eq = entry.find('=');
            if (eq == std::string::npos) {
                unsetenv(entry.c_str());
            } else {
                setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
            }
        }
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &arg : args) {
            argv.push_back(const_cast<char *>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    ProgramResult result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFile(out_path);
    result.err = ReadFile(err_path);
    return result;
}
#endif

} // namespace test_support
