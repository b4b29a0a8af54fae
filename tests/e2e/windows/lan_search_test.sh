#!/bin/sh
# The Windows program under Wine finding a game server on the local
# network: in a network namespace of the test's own (only the loopback
# device, up, with a route for broadcasts over it), with a Wine prefix and
# server of its own started inside it, the join window's LAN search lists
# the test server's description and address.
#
#   lan_search_test.sh WINE_RUN PROGRAM STAND_IN WINE_PREFIX
if [ -z "${QUILLANE_E2E_PRIVATE_NETWORK:-}" ]; then
  exec unshare --net -- env QUILLANE_E2E_PRIVATE_NETWORK=1 sh "$0" "$@"
fi
ip link set lo up
ip route add 255.255.255.255/32 dev lo
wine_run=$1 program=$2 standin=$3
WINEPREFIX=${WINEPREFIX:-$4}
. "$(dirname "$0")/session.sh"
started=$(date +%s)

# The test server: it hears the search's broadcast on port 2342 and
# answers from 127.0.0.2, with type 14, its version, five bytes (no game
# running, no players, a limit of 4, mode 2, variant 0) and its
# description.
python3 - <<'EOF2' &
import socket, struct
listen = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
listen.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listen.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
listen.bind(("0.0.0.0", 2342))
reply_from = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
reply_from.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
reply_from.bind(("127.0.0.2", 2342))
reply = struct.pack(">H", 14) + b"2.3.0\0" + bytes([0, 0, 4, 2, 0]) + b"Server under test\0"
while True:
    _, sender = listen.recvfrom(2048)
    reply_from.sendto(reply, sender)
EOF2
server=$!
trap 'kill $server 2>/dev/null || true; ws_cleanup' EXIT

ws_own_prefix
ws_xserver
ws_start
ws_wait_for "Join a Network Game"
ws_keys Down Down Down Down Down Down Down Down Return
ws_wait_for "Join multiplayer game"
ws_keys Down Down Return
ws_wait_for "Find LAN server"
ws_wait_for "Server under test"
ws_screen | grep -F "Server under test" | grep -qF "127.0.0.2" || fail "the server's address is not listed"
ws_keys Escape
ws_wait_for absent "Find LAN server"
ws_keys Escape
ws_wait_for absent "Join multiplayer game"
ws_quit_saving
printf 'LAN search in a private network under Wine in %s s\n' $(($(date +%s) - started))
