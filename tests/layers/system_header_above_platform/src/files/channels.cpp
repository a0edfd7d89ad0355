#include <string>

#include <unistd.h>
#include "files/channels.h"
