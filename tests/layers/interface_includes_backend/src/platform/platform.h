#pragma once
#include "platform/video_memory.h"
#include "platform/terminal/display.h"
