#!/usr/bin/env bash
# Sets up what building and running need, builds the setup tool and runs it
# with the given arguments (for example: tools/run.sh -game tamsk).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh" run
# A first build leaves the tests out (their tools are not installed for
# this); a build directory the tests have been built in keeps them.
options=()
[ -f "$root/build/CMakeCache.txt" ] || options=(-DQUILLANE_TESTS=OFF)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build "$root/build" -j"$(nproc)" --target quillane-setup
exec "$root/build/quillane-setup" "$@"
