#include <windows.h>

#include "platform/windows/win32/apis.h"
