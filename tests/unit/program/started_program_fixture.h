// The program's end on the scripted platform: the program started up as a
// run starts it, the display in use with the cursor where a test wants it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "support/program_fixture.h"

namespace quentora::test {

class StartedProgramFixture : public ::testing::Test, protected ScriptedProgram {
protected:
    // Standard input and output as the host reports them, then start-up.
    void redirect(bool input, bool output) {
        ScriptedProgram::redirect(input, output);
        started();
    }

    // Started up, the display taken over and cleared, the cursor at (row,
    // column); a column past the edge is reached by printing into the last one.
    void screen_in_use(int row, int column) {
        if (started_) adopt_display(console);  // the display as found now
        started();
        clear_screen(console);
        locate_cursor(console, row, std::min(column, int{console.screen.width}));
        if (column > console.screen.width) put_text(console, " ");
    }

private:
    void started() {
        if (started_) return;
        start_up(p);
        started_ = true;
    }
    bool started_ = false;
};

}  // namespace quentora::test
