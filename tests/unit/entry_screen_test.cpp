// The entry screen up to the first prompt, built with the screen statements
// the entry sequence uses, on 80 and 40 columns.
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace quentora::test {
namespace {

// Draws the entry screen with the ordinary screen statements and compares text, colours and cursor
// with a layout for 80 and for 40 columns. The display is filled with letters first, so leftovers
// would show. The texts depend on the width: the instruction has 58 characters and the ruler 73,
// so both take a second row on 40 columns and the prompt moves from row 7 to row 9.
const std::string title = "Marquelle text editor.....";
const std::string instruction = "Enter up to 10 lines for your Marquelle text announcement.";
const std::string ruler =
    "   ---------1---------2---------3---------4---------5---------6---------7";

void show_entry_screen(Program& p) {
    // Clears before the first colour is set, so the cells around the texts keep attribute 0x07.
    clear_screen(p);
    locate_cursor(p, 2, 2);
    set_colors(p, {11});
    print_line(p, title);
    print_line(p, "");
    set_colors(p, {14});
    print_line(p, instruction);
    set_colors(p, {10});
    // An empty line only moves the cursor. Its row stays 0x07 although colour 10 is already set.
    print_line(p, "");
    print_line(p, ruler);
}

struct ExpectedRow {
    int row;
    int from;  // first column of the text
    std::string text;
    std::uint8_t attr;
};

struct Layout {
    int width;
    std::vector<ExpectedRow> rows;
    int cursor_row;
};

// Expects the text to end within the width; a longer one would make the row longer than the
// display's.
std::string padded(int from, const std::string& text, int width) {
    std::string row(width, ' ');
    row.replace(from - 1, text.size(), text);
    return row;
}

TEST(EntryScreen, TitleInstructionAndRulerInTheirColours) {
    const std::vector<Layout> layouts = {
        {80,
         {{1, 1, "", 0x07},
          {2, 2, title, 0x0B},
          {3, 1, "", 0x07},
          {4, 1, instruction, 0x0E},
          {5, 1, "", 0x07},
          {6, 1, ruler, 0x0A},
          {7, 1, "", 0x07}},
         7},
        {40,
         {{1, 1, "", 0x07},
          {2, 2, title, 0x0B},
          {3, 1, "", 0x07},
          {4, 1, instruction.substr(0, 40), 0x0E},
          {5, 1, instruction.substr(40), 0x0E},
          {6, 1, "", 0x07},
          {7, 1, ruler.substr(0, 40), 0x0A},
          {8, 1, ruler.substr(40), 0x0A},
          {9, 1, "", 0x07}},
         9},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.width);
        ScreenDisplay d(layout.width, 25);
        d.mark_rows();  // whatever the display showed before
        adopt_display(d.p);
        show_entry_screen(d.p);
        for (const ExpectedRow& r : layout.rows) {
            SCOPED_TRACE(r.row);
            EXPECT_EQ(d.row(r.row), padded(r.from, r.text, layout.width));
            for (int c = 1; c <= layout.width; ++c) {
                // An empty text matches no column, so its whole row must be 0x07. On row 2 the
                // title covers columns 2 to 27.
                const bool text = c >= r.from && c < r.from + static_cast<int>(r.text.size());
                ASSERT_EQ(d.attr(r.row, c), text ? r.attr : 0x07) << "column " << c;
            }
        }
        for (int row = layout.cursor_row; row <= 25; ++row)
            EXPECT_EQ(d.row(row), std::string(layout.width, ' ')) << row;
        d.expect_cursor(layout.cursor_row, 1);
        // Colour 10 of the ruler stays in force for whatever the prompt writes next.
        EXPECT_EQ(d.p.screen.output_attribute, 0x0A);
        EXPECT_EQ(d.platform.shape, hidden_cursor_shape);
        EXPECT_EQ(d.platform.bios_cursor.row, layout.cursor_row - 1);
        EXPECT_EQ(d.platform.bios_cursor.col, 0);
    }
}

}  // namespace
}  // namespace quentora::test
