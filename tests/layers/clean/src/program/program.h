#pragma once
#include <string>

#include "common/common.h"
#include "console/console.h"
#include "files/files.h"
#include "platform/platform.h"
#include "program/steps.h"
