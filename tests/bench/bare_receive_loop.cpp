// The floor of the server list benchmark: what receiving the answers of a
// LAN search costs with no interface at all. Broadcasts one query to the
// query port, then for the given seconds takes every datagram waiting and
// sleeps 1 ms, over and over; prints how many datagrams it took.
//   bare_receive_loop SECONDS [PORT]
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

double Seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SECONDS [PORT]\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const int port = argc > 2 ? std::atoi(argv[2]) : 2342;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        std::perror("socket");
        return 1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    // The same room for a burst as the program's socket has.
    const int buffer_size = 1 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer_size, sizeof(buffer_size));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    to.sin_port = htons(static_cast<uint16_t>(port));
    const unsigned char query[2] = {0, 13};
    if (sendto(fd, query, sizeof(query), 0, reinterpret_cast<sockaddr *>(&to), sizeof(to)) < 0) {
        std::perror("sendto");
        return 1;
    }
    static unsigned char buffer[65536];
    long taken = 0;
    const double end = Seconds() + seconds;
    while (Seconds() < end) {
        while (recv(fd, buffer, sizeof(buffer), 0) >= 0) {
            ++taken;
        }
        usleep(1000);
    }
    std::printf("%ld\n", taken);
    return 0;
}
