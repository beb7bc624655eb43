#!/usr/bin/env bash
# Builds everything and runs the test suite. Exits non-zero on any failure.
set -euo pipefail
KRN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$KRN_ROOT/scripts/deps.sh"
krn_install_deps
BUILD="${KRN_BUILD_DIR:-$KRN_ROOT/build}"
krn_build "$BUILD"
cd "$BUILD"
ctest --output-on-failure -j 2 "$@"
