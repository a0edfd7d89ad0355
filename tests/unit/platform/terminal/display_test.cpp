#include <gtest/gtest.h>

#include "platform/terminal/display.h"

namespace quentora {
namespace {

struct GeometryCase {
    int cols;
    int rows;
    DisplayGeometry expected;
};

class DisplayGeometryAdopted : public testing::TestWithParam<GeometryCase> {};

TEST_P(DisplayGeometryAdopted, TakesTheLargestStandardDisplayThatFits) {
    const GeometryCase& c = GetParam();
    EXPECT_EQ(adopted_geometry(known_terminal_size(c.cols, c.rows)), c.expected)
        << c.cols << " x " << c.rows;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DisplayGeometryAdopted,
    testing::Values(GeometryCase{80, 25, {80, 25, 3}}, GeometryCase{0, 0, {80, 25, 3}},
                    GeometryCase{0, 50, {80, 50, 3}}, GeometryCase{132, 0, {80, 25, 3}},
                    GeometryCase{79, 24, {40, 25, 1}}, GeometryCase{20, 10, {40, 25, 1}},
                    GeometryCase{80, 42, {80, 25, 3}}, GeometryCase{80, 43, {80, 43, 3}},
                    GeometryCase{80, 49, {80, 43, 3}}, GeometryCase{200, 60, {80, 50, 3}},
                    GeometryCase{40, 50, {40, 50, 1}}));

struct StyleCase {
    CursorShape shape;
    CursorStyle expected;
};

class DisplayCursorStyle : public testing::TestWithParam<StyleCase> {};

TEST_P(DisplayCursorStyle, FollowsTheScanLines) {
    const StyleCase& c = GetParam();
    EXPECT_EQ(cursor_style_for(c.shape), c.expected)
        << int{c.shape.start} << "-" << int{c.shape.end};
}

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
