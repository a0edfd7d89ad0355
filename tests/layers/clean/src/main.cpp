#include "platform/host.h"
#include "program/program.h"
