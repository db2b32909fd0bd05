// Apart from sim_pty.cpp: <asm/termbits.h>, which has termios2, clashes with
// the <termios.h> that openpty needs.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "sim_pty.h"

namespace sim {

int ReadLineRate(int fd) {
  if (fd < 0) return -1;
  termios2 settings{};
  if (ioctl(fd, TCGETS2, &settings) != 0) return -1;
  return static_cast<int>(settings.c_ospeed);
}

}  // namespace sim
