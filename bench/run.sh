#!/usr/bin/env bash
# Builds and runs every benchmark; each ends with a line "ratio NAME: X.XX".
set -euo pipefail
KRN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$KRN_ROOT/scripts/deps.sh"
krn_install_deps
BUILD="${KRN_BUILD_DIR:-$KRN_ROOT/build}"
krn_build "$BUILD"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
status=0
for b in $(find "$BUILD/bench" -type f -name 'bench_*' -perm -u+x | sort); do
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
