// The terminal platform's decisions that need no terminal: how a BIOS
// cursor shape looks on a terminal (the display it adopts is chosen in
// platform/display_geometry.h).
#pragma once

#include <cstdint>

#include "platform/display_geometry.h"
#include "platform/platform.h"
#include "platform/terminal/renderer.h"

namespace quentora {

// The cursor shape the display reports at start-up; showing it again means
// the user's own cursor.
inline constexpr CursorShape startup_cursor_shape{6, 7};

CursorStyle cursor_style_for(CursorShape shape);

}  // namespace quentora
