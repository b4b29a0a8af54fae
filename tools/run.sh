#!/usr/bin/env bash
# Sets everything up, builds the setup tool and runs it with the given
# arguments (for example: tools/run.sh -game tamsk).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$(nproc)" --target quillane-setup
exec "$root/build/quillane-setup" "$@"
