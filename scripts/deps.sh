#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and run.sh need, only when missing.
# Sourced by run.sh and test.sh so that a fresh Debian 12 machine needs nothing else.
krn_install_deps() {
  local pkgs=(cmake ninja-build g++ pkg-config
              qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev
              qt6-svg-dev libgl1-mesa-dev
              xvfb xauth imagemagick socat
              desktop-file-utils appstream twm x11-utils python3)
  local missing=()
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# krn_build DIR: configure (once) and build the whole tree into DIR.
krn_build() {
  local dir="$1"
  if [ ! -f "$dir/build.ninja" ]; then
    # A compiler cache, where the machine has one, makes rebuilds of fresh clones cheap.
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
      launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$KRN_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
  fi
  cmake --build "$dir" -j "$(nproc)"
}
