#include "console/console.h"
#include "files/channels.h"
