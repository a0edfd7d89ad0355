#pragma once
#include <sys/types.h>

#include "platform/cells.h"
