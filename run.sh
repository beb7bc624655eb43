#!/usr/bin/env bash
# Builds KRN DXP and shows it working against the simulated generator, or a real unit.
set -euo pipefail
KRN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

usage() {
  cat <<'TXT'
Usage: ./run.sh [--port PATH] [--baud N] [--addr N] [--timeout MS]

Without options: builds everything, starts the simulated KRN generator (krn-sim) on a
pseudo-terminal and identifies it with the command-line client (krn-cmd).

To talk to real hardware instead, name its serial port:
  ./run.sh --port /dev/ttyUSB0               (RS-232/RS-485 adapter, 19200 baud, address 1)
  ./run.sh --port /dev/ttyS0 --baud 9600 --addr 3
The port is opened with 8 data bits, odd parity, 1 stop bit, no flow control.
TXT
}

port="" ; opts=()
while (($#)); do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --port) port="${2:?--port needs a path}"; shift 2 ;;
    --baud|--addr|--timeout) opts+=("$1" "${2:?$1 needs a value}"); shift 2 ;;
    *) echo "run.sh: unknown option $1" >&2; usage >&2; exit 64 ;;
  esac
done

. "$KRN_ROOT/scripts/deps.sh"
krn_install_deps
BUILD="${KRN_BUILD_DIR:-$KRN_ROOT/build}"
krn_build "$BUILD" >/dev/null
SIM="$BUILD/src/sim/krn-sim"
CMD="$BUILD/src/cli/krn-cmd"
rel() { realpath --relative-to="$PWD" "$1"; }

if [ -z "$port" ]; then
  work="$(mktemp -d)"
  port="$work/krn-sim"
  "$SIM" serial --link "$port" --quiet &
  sim_pid=$!
  trap 'kill $sim_pid 2>/dev/null; wait $sim_pid 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 50); do [ -L "$port" ] && break; sleep 0.1; done
  echo "Simulated KRN generator running on $port"
fi

echo
echo "== Identify the unit (krn-cmd --port $port identify)"
"$CMD" --port "$port" "${opts[@]}" identify
echo
echo "== Combined status read, command 219 (krn-cmd --port $port 219)"
"$CMD" --port "$port" "${opts[@]}" 219
cat <<TXT

What next:
  $(rel "$CMD") --help
      every option of the command-line client
  $(rel "$CMD") --port PORT --trace 128
      the same command with every byte on the line shown as it goes
  $(rel "$SIM") serial --link /tmp/krn-sim &
      a simulated unit of your own (see --help: sizes, older units, faults on demand)
  ./run.sh --help
      how to point this at real hardware
TXT
