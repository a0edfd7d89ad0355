// How a BIOS cursor shape looks on the terminal.
#include <gtest/gtest.h>

#include "platform/terminal/display.h"

namespace quentora {
namespace {

// Each case is a scan-line pair and the style it must give. The start value also carries the hide
// flag, so it can be larger than a line number.
struct StyleCase {
    CursorShape shape;
    CursorStyle expected;
};

class DisplayCursorStyle : public testing::TestWithParam<StyleCase> {};

TEST_P(DisplayCursorStyle, FollowsTheScanLines) {
    const StyleCase& c = GetParam();
    // Widened to int so that the pair prints as numbers even where the fields are byte-sized; a
    // failing 0x26, 0x07 shows as 38-7.
    EXPECT_EQ(cursor_style_for(c.shape), c.expected)
        << int{c.shape.start} << "-" << int{c.shape.end};
}

// Height decides between the two visible styles: 11-12 is still an underline, while 5-7 is a
// block. An end above the start, as in 7-6, counts as an underline.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DisplayCursorStyle,
    testing::Values(StyleCase{startup_cursor_shape, CursorStyle::terminal_default},
                    StyleCase{hidden_cursor_shape, CursorStyle::hidden},
                    StyleCase{{0x26, 0x07}, CursorStyle::hidden},  // bit 5 hides any shape
                    StyleCase{{0x20, 0x00}, CursorStyle::hidden},
                    StyleCase{{7, 7}, CursorStyle::underline},     // normal, colour
                    StyleCase{{12, 12}, CursorStyle::underline},   // normal, monochrome
                    StyleCase{{11, 12}, CursorStyle::underline},
                    StyleCase{{7, 6}, CursorStyle::underline},
                    StyleCase{{4, 7}, CursorStyle::block},         // insert, colour
                    StyleCase{{4, 12}, CursorStyle::block},        // insert, monochrome
                    StyleCase{{5, 7}, CursorStyle::block},
                    StyleCase{{0, 7}, CursorStyle::block}));

}  // namespace
}  // namespace quentora
