// A program on the scripted platform, with a helper that runs a way of
// ending and returns the status it ended with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/screen.h"
#include "support/scripted_platform.h"
#include "program/program.h"

namespace quentora {

class ProcessFixture : public ::testing::Test {
protected:
    ScriptedPlatform platform;
    Program p{platform};

    // The display taken over and cleared, the cursor at (row, column); a
    // column past the edge is set by hand, as only printing gets there.
    void screen_in_use(int row, int column) {
        adopt_display(p);
        clear_screen(p);
        locate_cursor(p, row, std::min(column, int{p.screen.width}));
        p.screen.cursor_column = static_cast<std::uint8_t>(column);
    }

    void redirect(bool input, bool output) {
        p.screen.input_redirected = input;
        p.screen.output_redirected = output;
        platform.stdin_console = !input;
        platform.stdout_console = !output;
    }

    // Text of a 1-based display row without its trailing blanks.
    std::string row(int r) const {
        std::string text = platform.row_text(r - 1);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    template <typename F>
    int status_of(F&& ending) {
        try {
            ending();
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(platform.exit_status, exit.status) << "the system was handed another status";
            return exit.status;
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }
};

}  // namespace quentora
