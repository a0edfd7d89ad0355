#include <termios.h>
#include <unistd.h>

#include "platform/host.h"
#include "platform/terminal/terminal.h"
