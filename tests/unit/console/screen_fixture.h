// The screen tests' view of the scripted display: cells and attributes by
// 1-based row, and rows marked to see them move.
#pragma once

#include <string>

#include "support/program_fixture.h"

namespace quentora::test {

struct ScreenDisplay : ScriptedProgram {
    using ProgramOn::ProgramOn;

    // The whole text of a display row, trailing blanks kept, and its
    // attribute at a column.
    std::string cells(int r) const { return platform.row_text(r - 1); }
    std::uint8_t attr(int r, int c) const { return platform.memory.at(r - 1, c - 1).attr; }
    // Every cell of a row carries a letter of its own, to see rows move.
    void mark_rows() {
        for (int r = 0; r < platform.memory.rows(); ++r)
            for (int c = 0; c < platform.memory.width(); ++c)
                platform.memory.at(r, c) = Cell{static_cast<std::uint8_t>('A' + r % 26), 0x07};
    }
};

}  // namespace quentora::test
