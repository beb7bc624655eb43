#pragma once
// The line speed the host set on the simulator's pseudo-terminal, so a simulated unit can
// insist on one baud rate: at any other speed a real unit hears only noise and stays quiet.
namespace sim {

// The baud rate set on the terminal fd, 0 when it cannot be read.
int lineBaud(int fd);
// Whether a unit that answers only at onlyBaud (0: at any speed) hears a request on fd.
bool hearsAtLineSpeed(int fd, int onlyBaud);

} // namespace sim
