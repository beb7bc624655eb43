/*
 * Maps the pseudo-terminal's input speed to a plain baud number, so a unit fixed to one rate
 * ignores requests sent at any other rate.
 */
#include "SimLineSpeed.h"

#include <termios.h>

namespace sim {

int lineBaud(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return 0;
    // Only the input speed is read, and a rate missing from this list gives 0, the same as an
    // unreadable fd.
    switch (::cfgetispeed(&tio)) {
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

bool hearsAtLineSpeed(int fd, int onlyBaud)
{
    return onlyBaud <= 0 || lineBaud(fd) == onlyBaud;
}

} // namespace sim
