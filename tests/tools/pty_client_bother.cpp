/*
 * Sets any numeric baud rate on fd through the termios2 ioctls, throwing std::system_error with
 * errno if either call fails.
 */
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <system_error>

#include "pty_client.h"

void SetRateWithBother(int fd, int baud) {
  termios2 settings{};
  if (ioctl(fd, TCGETS2, &settings) != 0) {
    throw std::system_error(errno, std::generic_category(), "TCGETS2");
  }
  // Clearing CBAUD and setting BOTHER makes the driver take c_ispeed and c_ospeed as plain
  // numbers.
  settings.c_cflag = (settings.c_cflag & ~CBAUD) | BOTHER;
  settings.c_ispeed = static_cast<speed_t>(baud);
  settings.c_ospeed = static_cast<speed_t>(baud);
  if (ioctl(fd, TCSETS2, &settings) != 0) {
    throw std::system_error(errno, std::generic_category(), "TCSETS2");
  }
}
