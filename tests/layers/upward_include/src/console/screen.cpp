#include "console/console.h"
#include "program/program.h"
