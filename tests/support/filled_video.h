// Video memory filled with one cell, as a test's starting picture: one
// repeated write over every cell, so every row counts as changed.
#pragma once

#include "platform/video_memory.h"

namespace quentora::test {

inline void fill(VideoMemory& video, Cell cell) {
    video.write_repeated(0, 0, cell, video.width() * video.rows());
}

}  // namespace quentora::test
