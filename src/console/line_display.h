// The display side of line entry: keeps the echo of the edit line and the
// logical cursor in step with the editor, and shows the hardware cursor
// while the entry waits for a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/line_editor.h"
#include "console/console.h"

namespace quentora {

class EntryDisplay : public LineEditorEvents {
public:
    explicit EntryDisplay(Console& c);

    // Nothing reaches the display when both standard input and standard
    // output are redirected.
    bool echoes() const { return echoes_; }

    // Before the first key: the cursor is never left past the right edge.
    void begin();
    void show_cursor(bool insert);
    void hide_cursor();
    // Back to the visibility the screen keeps, at the logical cursor.
    void restore_cursor();

    // The display cursor `steps` positions back along the line.
    void step_back(std::size_t steps = 1);

    void edited(const LineEditor& editor, std::string_view line_before,
                std::size_t cursor_before) override;
    void bell() override;
    void label_row_toggle() override;

private:
    void echo(std::uint8_t ch);
    void walk(std::string_view line, std::size_t from, std::size_t to);
    void wrap_if_past_edge(std::string_view line, std::size_t cursor);

    Console& c_;
    bool echoes_;
};

}  // namespace quentora
