// PC cells as console cells, BIOS cursor shapes as the console's caret.
#include <gtest/gtest.h>

#include "platform/windows/console_cells.h"

namespace quentora {
namespace {

struct CellCase {
    Cell cell;
    ConsoleCell expected;
};

TEST(ConsoleCells, AttributeIsTheConsolesAndEveryByteItsGlyph) {
    const CellCase cases[] = {
        {{'A', 0x1E}, {'A', 0x1E}},
        {{0x00, 0x07}, {' ', 0x07}},
        {{0x01, 0x0B}, {0x263A, 0x0B}},  // never a control character
        {{0x1B, 0x07}, {0x2190, 0x07}},
        {{0x07, 0x07}, {0x2022, 0x07}},
        {{0x7F, 0x0A}, {0x2302, 0x0A}},
        {{0xC9, 0x8F}, {0x2554, 0x8F}},  // bit 7: bright background on the console
        {{0xFF, 0x70}, {0x00A0, 0x70}},
    };
    for (const CellCase& c : cases)
        EXPECT_EQ(console_cell(c.cell), c.expected) << int(c.cell.ch) << "/" << int(c.cell.attr);
}

struct ShapeCase {
    CursorShape shape;
    CursorInfo expected;
};

TEST(ConsoleCells, CursorShapesAsCaretHeights) {
    const ShapeCase cases[] = {
        {{0x27, 0x07}, {25, false}},  // hidden
        {{0x20, 0x00}, {25, false}},
        {{7, 7}, {25, true}},         // overwrite: the usual underline
        {{6, 7}, {25, true}},
        {{4, 7}, {50, true}},         // insert: half the cell
        {{0, 7}, {100, true}},
        {{12, 12}, {25, true}},       // monochrome underline
        {{4, 12}, {64, true}},
        {{0, 13}, {100, true}},
        // Scan line 8 is past an 8-line cell: the cell is the monochrome one.
        {{0, 8}, {64, true}},
        {{4, 8}, {35, true}},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(cursor_info_for(c.shape), c.expected) << int(c.shape.start) << "-" << int(c.shape.end);
}

}  // namespace
}  // namespace quentora
