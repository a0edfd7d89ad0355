// The entry screen the whole program leaves behind, on the display sizes it
// runs on: every row's text and colours, and where the cursor ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/program.h"
#include "support/scripted_platform.h"
#include "support/screen_texts.h"

namespace quentora::test {
namespace {

constexpr std::uint8_t grey = 0x07, light_cyan = 0x0B, yellow = 0x0E, light_green = 0x0A;

// Rows and columns count from 1 here; `expect_row` subtracts 1 for the machine's accessors.
struct ExpectedRow {
    int row;
    int from;  // first column of the text
    std::string text;
    std::uint8_t attr;
};

struct Display {
    int width, rows;
    int first_prompt_row;
    std::vector<ExpectedRow> header;  // the rows above the first prompt
};

std::vector<ExpectedRow> header_80 = {
    {1, 1, "", grey},           {2, 2, std::string(title), light_cyan}, {3, 1, "", grey},
    {4, 1, std::string(instruction), yellow}, {5, 1, "", grey},          {6, 1, std::string(ruler), light_green},
};
// At 40 columns the instruction and the ruler each take two rows, so the header grows from six
// rows to eight and the first prompt moves from row 7 to row 9.
std::vector<ExpectedRow> header_40 = {
    {1, 1, "", grey},
    {2, 2, std::string(title), light_cyan},
    {3, 1, "", grey},
    {4, 1, std::string(instruction.substr(0, 40)), yellow},
    {5, 1, std::string(instruction.substr(40)), yellow},
    {6, 1, "", grey},
    {7, 1, std::string(ruler.substr(0, 40)), light_green},
    {8, 1, std::string(ruler.substr(40)), light_green},
};

std::string typed(int k) { return k % 3 == 0 ? "" : "line " + std::to_string(k); }

// Compares the full width, so stray characters beside the text fail too. Cells outside the text
// must be grey, including the blanks behind a coloured line.
void expect_row(const ScriptedPlatform& machine, int width, const ExpectedRow& r) {
    SCOPED_TRACE(r.row);
    std::string text(width, ' ');
    text.replace(r.from - 1, r.text.size(), r.text);
    EXPECT_EQ(machine.row_text(r.row - 1), text);
    const std::vector<std::uint8_t> attrs = machine.row_attrs(r.row - 1);
    for (int c = 1; c <= width; ++c) {
        const bool in_text = c >= r.from && c < r.from + static_cast<int>(r.text.size());
        ASSERT_EQ(attrs[c - 1], in_text ? r.attr : grey) << "column " << c;
    }
}

TEST(EntrySequenceScreen, EveryRowInItsColoursOnEachDisplaySize) {
    const std::vector<Display> displays = {
        {80, 25, 7, header_80}, {80, 43, 7, header_80}, {80, 50, 7, header_80},
        {40, 25, 9, header_40}, {40, 50, 9, header_40},
    };
    for (const Display& d : displays) {
        SCOPED_TRACE(testing::Message() << d.width << "x" << d.rows);
        ScriptedPlatform machine(d.width, d.rows);
        machine.video.adapter = Adapter::vga;
        // Filling each cell with '#' in 0x4F means that a cell the program fails to clear or
        // recolour shows up as a mismatch.
        for (int r = 0; r < d.rows; ++r)  // whatever the display showed before
            for (int c = 0; c < d.width; ++c) machine.memory.at(r, c) = Cell{'#', 0x4F};
        for (int k = 1; k <= 10; ++k) {
            machine.type_text(typed(k));
            machine.type({Key{0x0D, 0x1C}});
        }
        ASSERT_EQ(run_program(machine), 0);
        // The display must be used in the mode it was found in; a mode set could change the row
        // count that the expectations rely on.
        ASSERT_EQ(machine.mode_sets, 0);

        // Header, ten prompts and the blank remainder together cover each row of the display once.
        std::vector<ExpectedRow> expected = d.header;
        for (int k = 1; k <= 10; ++k)
            expected.push_back({d.first_prompt_row + k - 1, 1, prompt(k) + typed(k), light_green});
        // With the first prompt on row 7 the ten prompts fill rows 7 to 16, so 17 is the blank
        // row. The cursor then stands on row 18, which is 17 counted from 0, and the same number
        // serves both checks.
        const int last_row = d.first_prompt_row + 10;  // the blank row, then the cursor's
        for (int r = last_row; r <= d.rows; ++r) expected.push_back({r, 1, "", grey});
        for (const ExpectedRow& r : expected) expect_row(machine, d.width, r);

        EXPECT_EQ(machine.bios_cursor.row, last_row);  // 0-based: the row below the blank one
        EXPECT_EQ(machine.bios_cursor.col, 0);
    }
}

}  // namespace
}  // namespace quentora::test
