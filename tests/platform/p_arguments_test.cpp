// The arguments a program reads, whatever their letters.
#include "platform/p_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_root.h"

#ifdef _WIN32
#include "platform/p_charset.h"
#include "platform/p_environment.h"
#endif

namespace {

#ifdef _WIN32

// The arguments the probe program reads when started with `arguments`
// after its mode, through the system's shell (as a shortcut or a file
// manager would start it), in UTF-8.
std::vector<std::string> ArgumentsRead(const std::string &arguments) {
    // The shell takes off the outer quotes.
    const std::string probe =
        std::filesystem::absolute(QUILLANE_PLATFORM_PROBE).make_preferred().string();
    const std::string command = "\"\"" + probe + "\" arguments " + arguments + "\"";
    FILE *pipe = _wpopen(P_Utf8ToWide(command).c_str(), L"r");
    EXPECT_NE(pipe, nullptr);
    std::vector<std::string> read;
    char line[512];
    while (pipe != nullptr && fgets(line, sizeof(line), pipe) != nullptr) {
        std::string text;
        for (const char *c = line; c[0] != '\0' && c[0] != '\n' && c[0] != '\r'; c += 2) {
            text += static_cast<char>(std::stoi(std::string(c, 2), nullptr, 16));
        }
        read.push_back(text);
    }
    EXPECT_EQ(pipe != nullptr ? _pclose(pipe) : -1, 0);
    return read;
}

// Letters beyond the ANSI code page (which the runtime's own argv turns
// into '?') reach the program as they were typed, and the quoting rules of
// the command line hold.
TEST(ProgramArguments, ComeFromTheWideCommandLine) {
    const std::string cyrillic = "\xd0\x92\xd0\xb0\xd1\x81\xd1\x8f";
    EXPECT_EQ(ArgumentsRead("\"C:\\Spiele\\" + cyrillic + "\\vorl.wad\" caf\xc3\xa9 \"a b\" \"\" " +
                            "\xe2\x82\xac\xf0\x9f\x8e\xae -game"),
              (std::vector<std::string>{"C:\\Spiele\\" + cyrillic + "\\vorl.wad", "caf\xc3\xa9",
                                        "a b", "", "\xe2\x82\xac\xf0\x9f\x8e\xae", "-game"}));
}

namespace fs = std::filesystem;

class StandardStreams : public TempRootTest {
  protected:
    // Starts a copy of the probe in `directory` with `redirection` as the
    // shell's, and waits for it: "start" runs a window program as the
    // desktop does, without standard handles, unless some are given.
    void Run(const fs::path &directory, const std::string &redirection = "") {
        fs::create_directories(directory);
        const fs::path copy = directory / "probe.exe";
        fs::copy_file(QUILLANE_PLATFORM_PROBE, copy);
        P_SetEnvironment("QUILLANE_PROBE_FALLBACK", (root_ / "state" / "below").string().c_str());
        const std::string command =
            redirection.empty() ? "start \"\" /wait \"" + copy.string() + "\" streams"
                                : "\"\"" + copy.string() + "\" streams " + redirection + "\"";
        EXPECT_EQ(_wsystem(P_Utf8ToWide(command).c_str()), 0) << command;
        P_UnsetEnvironment("QUILLANE_PROBE_FALLBACK");
    }
    // The files are text files, with Windows' line ends.
    static std::string Contents(const fs::path &path) {
        if (!fs::is_regular_file(path)) {
            return "<no file>";
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(StandardStreams, WithoutHandlesTheyGoToFilesBesideTheProgram) {
    Run(root_ / "program");
    EXPECT_EQ(Contents(root_ / "program" / "stdout.txt"), "to standard output\r\n");
    EXPECT_EQ(Contents(root_ / "program" / "stderr.txt"), "to standard error\r\n");
    EXPECT_FALSE(fs::exists(root_ / "state"));
}

TEST_F(StandardStreams, GivenHandlesAreKept) {
    Run(root_ / "program", ">\"" + (root_ / "given.txt").string() + "\" 2>&1");
    EXPECT_EQ(Contents(root_ / "given.txt"), "to standard output\r\nto standard error\r\n");
    EXPECT_FALSE(fs::exists(root_ / "program" / "stdout.txt"));
    EXPECT_FALSE(fs::exists(root_ / "program" / "stderr.txt"));
}

// Where the program's directory cannot take the files (here each name is
// held by a directory), the fallback directory is made, with the one above
// it, and takes them.
TEST_F(StandardStreams, WhereTheProgramsDirectoryCannotTakeThemTheFallbackDoes) {
    fs::create_directories(root_ / "program" / "stdout.txt");
    fs::create_directories(root_ / "program" / "stderr.txt");
    Run(root_ / "program");
    EXPECT_EQ(Contents(root_ / "state" / "below" / "stdout.txt"), "to standard output\r\n");
    EXPECT_EQ(Contents(root_ / "state" / "below" / "stderr.txt"), "to standard error\r\n");
}

#endif

} // namespace
