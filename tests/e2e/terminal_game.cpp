// A stand-in game for launches from a terminal: records its arguments and
// its response file as the shell stand-in does, then the terminal it was
// given: whether standard input is one and the modes that make it usable
// (canonical input, echo, signals from keys, flow control as the user had
// it). It then asks for a line and records what a user typed, which only a
// sane terminal delivers, and exits with status 3.
//
// Everything goes to $RECORD: args, rsp, and terminal, the last written
// whole only once the line has come ("line ..." ends it).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

int main(int argc, char **argv) {
    const char *record_dir = std::getenv("RECORD");
    if (record_dir == nullptr) {
        return 2;
    }
    const std::string record = record_dir;
    {
        std::ofstream args(record + "/args");
        for (int i = 1; i < argc; ++i) {
            args << argv[i] << '\n';
        }
    }
    if (argc > 1 && argv[1][0] == '@') {
        std::ifstream rsp(argv[1] + 1);
        std::ofstream copy(record + "/rsp");
        copy << rsp.rdbuf();
    }
    std::string report;
    termios modes{};
    const bool tty = isatty(0) && tcgetattr(0, &modes) == 0;
    report += "tty " + std::to_string(tty ? 1 : 0) + "\n";
    if (tty) {
        report += "icanon " + std::to_string((modes.c_lflag & ICANON) ? 1 : 0) + "\n";
        report += "echo " + std::to_string((modes.c_lflag & ECHO) ? 1 : 0) + "\n";
        report += "isig " + std::to_string((modes.c_lflag & ISIG) ? 1 : 0) + "\n";
        report += "icrnl " + std::to_string((modes.c_iflag & ICRNL) ? 1 : 0) + "\n";
        report += "opost " + std::to_string((modes.c_oflag & OPOST) ? 1 : 0) + "\n";
    }
    { std::ofstream(record + "/terminal-modes") << report; }
    std::cout << "Stand-in game: type a line> " << std::flush;
    std::string line;
    std::getline(std::cin, line);
    report += "line " + line + "\n";
    const std::string partial = record + "/terminal.part";
    { std::ofstream(partial) << report; }
    std::rename(partial.c_str(), (record + "/terminal").c_str());
    return 3;
}
