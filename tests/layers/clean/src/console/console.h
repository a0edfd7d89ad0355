#pragma once
#include "common/common.h"
#include "platform/platform.h"
