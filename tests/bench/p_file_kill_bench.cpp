// A kill campaign against saves in place: a child saves one file over and
// over (two contents in turn) and is killed with SIGKILL at a random
// instant; then the start-up restore runs, as the next start of the setup
// tool would, and the file must hold one of the two contents whole.
// Prints, per case: the kills, the files torn right after the kill (what a
// save without a journal would have left), the restores reported, and the
// files still torn after the restore (the figure that must be 0).
//
//   p_file_kill_bench [KILLS]
//
// Cases: a file with a second hard link; a file of root's in root's
// directory that another user may write, saved by that user (needs root to
// set up; skipped otherwise); and kills during the restore itself, followed
// by another start.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/p_file.h"
#include "platform/p_journal.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t other_user = 65534;
constexpr gid_t other_group = 65534;

// Two contents of different lengths, larger than a page, so that a write
// cut short is visible as such.
const std::string first = std::string(12000, 'a') + "\n";
const std::string second = std::string(9000, 'b') + "\n";

std::string ReadFile(const std::string &path) {
    std::string out;
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return "<missing>";
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        out.append(buffer, n);
    }
    fclose(file);
    return out;
}

void WriteFile(const std::string &path, const std::string &contents) {
    FILE *file = fopen(path.c_str(), "wb");
    fwrite(contents.data(), 1, contents.size(), file);
    fclose(file);
}

bool Whole(const std::string &contents) {
    return contents == first || contents == second;
}

struct Place {
    std::string dir, file, state_home;
    bool drop = false; // save and restore as the other user
};

void DropIfAsked(const Place &place) {
    if (place.drop &&
        (setgroups(0, nullptr) != 0 || setresgid(other_group, other_group, other_group) != 0 ||
         setresuid(other_user, other_user, other_user) != 0)) {
        _exit(90);
    }
    setenv("XDG_STATE_HOME", place.state_home.c_str(), 1);
}

// Saves the two contents in turn until killed.
pid_t StartSaving(const Place &place) {
    const pid_t pid = fork();
    if (pid == 0) {
        DropIfAsked(place);
        for (int i = 0;; ++i) {
            P_ReplaceFileContents(place.file.c_str(), i % 2 == 0 ? first : second);
        }
    }
    return pid;
}

// The start-up restore in a child (as the user who saves); whether it
// reported a restore.
bool Restore(const Place &place, FILE *log) {
    fflush(log);
    const std::string report = place.state_home + "/report";
    const pid_t pid = fork();
    if (pid == 0) {
        DropIfAsked(place);
        FILE *out = fopen(report.c_str(), "w");
        P_RestoreInterruptedSaves({place.file}, out != nullptr ? out : stderr);
        if (out != nullptr) {
            fclose(out);
        }
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
    return ReadFile(report).find("Restored") != std::string::npos;
}

// A new place under `top`: the directory, the file, the state directory.
Place MakePlace(const std::string &top, bool unwritable_dir) {
    Place place;
    place.dir = top + "/d";
    place.file = place.dir + "/default.cfg";
    place.state_home = top + "/state";
    fs::create_directories(place.dir);
    fs::create_directories(place.state_home);
    WriteFile(place.file, second);
    if (unwritable_dir) {
        place.drop = true;
        chmod(top.c_str(), 0755);
        chmod(place.dir.c_str(), 0755);  // root's: the user may not write it
        chmod(place.file.c_str(), 0666); // but may write the file
        if (chown(place.state_home.c_str(), other_user, other_group) != 0) {
            abort();
        }
    } else {
        if (link(place.file.c_str(), (place.dir + "/second-link.cfg").c_str()) != 0) {
            abort();
        }
    }
    return place;
}

// The time one save takes, to spread the kills over it.
std::chrono::microseconds SaveTime(const Place &place) {
    const pid_t pid = fork();
    if (pid == 0) {
        DropIfAsked(place);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i) {
            P_ReplaceFileContents(place.file.c_str(), i % 2 == 0 ? first : second);
        }
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        _exit(static_cast<int>(std::min<long long>(us.count() / 20 / 100, 250)));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::microseconds(100 * std::max(1, WEXITSTATUS(status)));
}

void KillCase(const char *name, bool unwritable_dir, int kills, std::mt19937 &random) {
    char pattern[] = "/tmp/p_file_kill_bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        abort();
    }
    const std::string top = pattern;
    const Place place = MakePlace(top, unwritable_dir);
    const auto save_time = SaveTime(place);
    std::uniform_int_distribution<long long> delay(0, 3 * save_time.count());
    int torn_at_kill = 0, restored = 0, torn_after = 0;
    for (int k = 0; k < kills; ++k) {
        const pid_t pid = StartSaving(place);
        std::this_thread::sleep_for(save_time + std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (!Whole(ReadFile(place.file))) {
            ++torn_at_kill;
        }
        if (Restore(place, stdout)) {
            ++restored;
        }
        if (!Whole(ReadFile(place.file))) {
            ++torn_after;
        }
    }
    printf("%s: one save %lld us; kills %d, torn at the kill %d, restored %d, torn after the "
           "restore %d\n",
           name, static_cast<long long>(save_time.count()), kills, torn_at_kill, restored,
           torn_after);
    fs::remove_all(top);
}

// Kills during the restore: a save is killed until it leaves a torn file,
// then the restore is killed at a random instant, then another start runs.
void RestoreKillCase(int kills, std::mt19937 &random) {
    char pattern[] = "/tmp/p_file_kill_bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        abort();
    }
    const std::string top = pattern;
    const Place place = MakePlace(top, false);
    const auto save_time = SaveTime(place);
    std::uniform_int_distribution<long long> delay(0, 3 * save_time.count());
    std::uniform_int_distribution<long long> restore_delay(0, 2000);
    int killed_restores = 0, torn_between = 0, restored = 0, torn_after = 0;
    for (int k = 0; k < kills; ++k) {
        // A torn file with its journal.
        for (int attempt = 0; attempt < 200 && Whole(ReadFile(place.file)); ++attempt) {
            const pid_t pid = StartSaving(place);
            std::this_thread::sleep_for(save_time + std::chrono::microseconds(delay(random)));
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        const pid_t pid = fork();
        if (pid == 0) {
            DropIfAsked(place);
            FILE *none = fopen("/dev/null", "w");
            P_RestoreInterruptedSaves({place.file}, none);
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(restore_delay(random)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ++killed_restores;
        if (!Whole(ReadFile(place.file))) {
            ++torn_between;
        }
        if (Restore(place, stdout)) {
            ++restored;
        }
        if (!Whole(ReadFile(place.file))) {
            ++torn_after;
        }
    }
    printf("killed restores: kills %d, torn after the kill %d, restored at the next start %d, "
           "torn after it %d\n",
           killed_restores, torn_between, restored, torn_after);
    fs::remove_all(top);
}

} // namespace

int main(int argc, char **argv) {
    const int kills = argc > 1 ? atoi(argv[1]) : 300;
    std::mt19937 random(std::random_device{}());
    setvbuf(stdout, nullptr, _IOLBF, 0);
    KillCase("in place, second hard link", false, kills, random);
    if (geteuid() == 0) {
        KillCase("in place, unwritable directory, saved by another user", true, kills, random);
    } else {
        printf("in place, unwritable directory: skipped (needs root to set up)\n");
    }
    RestoreKillCase(kills / 3 > 0 ? kills / 3 : 1, random);
    return 0;
}
