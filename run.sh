#!/usr/bin/env bash
# Builds KRN DXP and starts the front panel, connected to a simulated generator or a real unit.
set -euo pipefail
KRN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

usage() {
  cat <<'TXT'
Usage: ./run.sh [--port PATH | --gateway HOST] [-- PANEL-OPTIONS...]

Without options: builds everything, starts the simulated KRN generator (krn-sim) on a
pseudo-terminal and opens the front panel (krn-dxp) connected to it. Switch the output on
(ON), type a set point and press Enter, and watch the bars, meter and scope follow.

To drive real hardware instead:
  ./run.sh --port /dev/ttyUSB0        a unit on a serial port (RS-232/RS-485 adapter);
                                      the baud rate (19200), address (1) and time-out
                                      (500 ms) are in the panel's Settings dialog
  ./run.sh --gateway 192.168.1.50     a network gateway (TCP port 502 unless changed in
                                      Settings); "Local gateway" means this computer

Anything after -- goes to krn-dxp (for example a settings file: -- line3.dxp).
On a machine without a display, run it under a virtual one:  xvfb-run -a ./run.sh
TXT
}

port="" ; gateway="" ; extra=()
while (($#)); do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --port) port="${2:?--port needs a path}"; shift 2 ;;
    --gateway) gateway="${2:?--gateway needs a host}"; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "run.sh: unknown option $1" >&2; usage >&2; exit 64 ;;
  esac
done

. "$KRN_ROOT/scripts/deps.sh"
krn_install_deps
BUILD="${KRN_BUILD_DIR:-$KRN_ROOT/build}"
krn_build "$BUILD" >/dev/null
SIM="$BUILD/src/sim/krn-sim"
PANEL="$BUILD/src/panel/krn-dxp"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display found. The panel is a desktop window; on a machine without a" >&2
  echo "display run it under a virtual one:   xvfb-run -a ./run.sh" >&2
  echo "(and take a picture of it with:        import -window root shot.png)" >&2
  exit 1
fi

if [ -n "$gateway" ]; then
  exec "$PANEL" --connect-network "$gateway" "${extra[@]}"
fi
if [ -n "$port" ]; then
  exec "$PANEL" --connect "$port" "${extra[@]}"
fi

work="$(mktemp -d)"
link="$work/krn-sim"
"$SIM" serial --link "$link" --quiet &
# The system lists no pseudo-terminals as serial ports; this one joins the panel's port list,
# so the connection dialog's Refresh and the unit search find it too.
export KRN_EXTRA_PORTS="$link${KRN_EXTRA_PORTS:+,$KRN_EXTRA_PORTS}"
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; wait $sim_pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -L "$link" ] && break; sleep 0.1; done
echo "Simulated KRN generator running on $link; opening the panel connected to it."
"$PANEL" --connect "$link" "${extra[@]}"
