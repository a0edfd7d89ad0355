#include "platform/terminal/display.h"
#include "platform/windows/console_cells.h"
