// PC cells as console cells, BIOS cursor shapes as the console's caret,
// Win32 errors as the failures the program reports.
#include <gtest/gtest.h>

#include "files/file_failures.h"
#include "platform/windows/console_cells.h"
#include "platform/windows/win32_errors.h"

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

struct ErrorCase {
    std::uint32_t code;
    Win32Call call;
    FileStep step;
    std::uint8_t failure;
};

TEST(Win32Errors, Win32ErrorsEndAsTheirFailureNumbers) {
    const ErrorCase cases[] = {
        {5, Win32Call::usual, FileStep::open, 75},       // access denied, a directory
        {32, Win32Call::usual, FileStep::open, 70},      // sharing violation
        {33, Win32Call::usual, FileStep::write, 70},     // lock violation
        {19, Win32Call::usual, FileStep::write, 70},     // write-protected
        {19, Win32Call::usual, FileStep::open, 70},
        {3, Win32Call::usual, FileStep::open, 76},       // path not found
        {123, Win32Call::usual, FileStep::open, 76},     // invalid name
        {4, Win32Call::usual, FileStep::open, 67},       // too many open files
        {2, Win32Call::usual, FileStep::reopen, 53},     // gone again after creating
        {112, Win32Call::usual, FileStep::write, 61},    // disk full
        {39, Win32Call::usual, FileStep::write, 61},
        {112, Win32Call::creating, FileStep::create, 67},  // no room for an entry
        {5, Win32Call::creating, FileStep::create, 75},
        {21, Win32Call::usual, FileStep::write, 71},     // not ready
        {29, Win32Call::usual, FileStep::write, 25},     // write fault
        {31, Win32Call::usual, FileStep::close, 57},     // general failure
        {3, Win32Call::directory, FileStep::drive, 68},
        {5, Win32Call::directory, FileStep::drive, 68},
        {15, Win32Call::usual, FileStep::open, 68},      // invalid drive
        {1175, Win32Call::usual, FileStep::close, 70},   // the file to replace is in use
        {1176, Win32Call::usual, FileStep::close, 75},
        {9999, Win32Call::usual, FileStep::open, 67},    // anything else
        {9999, Win32Call::usual, FileStep::write, 75},
        {0, Win32Call::usual, FileStep::write, 75},      // a failure that named no cause
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(int(failure_for(c.step, file_error_from_win32(c.code, c.call))), int(c.failure))
            << "error " << c.code << " at step " << int(c.step);
}

}  // namespace
}  // namespace quentora
