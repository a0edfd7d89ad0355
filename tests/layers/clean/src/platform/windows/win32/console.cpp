#include <windows.h>

#include "platform/host.h"
#include "platform/windows/console.h"
