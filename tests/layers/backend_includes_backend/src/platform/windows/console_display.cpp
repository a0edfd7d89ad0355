#include "platform/terminal/renderer.h"
