#include "files/channels.h"
#include "console/console.h"
