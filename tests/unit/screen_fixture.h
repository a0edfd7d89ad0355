// A program on a scripted display, for the screen tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "console/screen.h"
#include "support/scripted_platform.h"
#include "program/program.h"

namespace quentora::test {

// The exit status an operation ended the program with; none when it returned.
inline std::optional<int> exit_status_of(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
    return std::nullopt;
}

struct ScreenDisplay {
    explicit ScreenDisplay(int width = 80, int rows = 25) : platform(width, rows), p(platform) {}

    // Adopted and cleared: the state every screen operation of a run starts from.
    void start() {
        adopt_display(p);
        clear_screen(p);
    }
    // The text of a display row, 1-based, and its attribute at a column.
    std::string row(int r) const { return platform.row_text(r - 1); }
    std::uint8_t attr(int r, int c) const { return platform.memory.at(r - 1, c - 1).attr; }
    // Every cell of a row carries a letter of its own, to see rows move.
    void mark_rows() {
        for (int r = 0; r < platform.memory.rows(); ++r)
            for (int c = 0; c < platform.memory.width(); ++c)
                platform.memory.at(r, c) = Cell{static_cast<std::uint8_t>('A' + r % 26), 0x07};
    }
    void expect_cursor(int row, int column) const {
        EXPECT_EQ(p.screen.cursor_row, row);
        EXPECT_EQ(p.screen.cursor_column, column);
    }

    ScriptedPlatform platform;
    Program p;
};

}  // namespace quentora::test
