#!/usr/bin/env bash
# A kill campaign against saves in place: kills a saving process at random
# instants (a file with a second hard link; a file in a directory the saving
# user may not write, saved after dropping to another user, which needs
# root), and kills the start-up restore itself; after each kill the restore
# of the next start runs. Prints the kills, the files torn at the kill, the
# restores and the files still torn afterwards (which must be 0).
#   tools/bench-save-kills.sh BUILD_DIR [KILLS]
set -euo pipefail
build=${1:?build directory}
kills=${2:-300}
"$build/tests/bench/p_file_kill_bench" "$kills"
