// The standard display a terminal or console window of some size adopts.
#include <gtest/gtest.h>

#include "platform/display_geometry.h"

namespace quentora {
namespace {

// Passes terminal sizes through known_terminal_size and adopted_geometry, as one parameterised
// test per size, and compares the display that comes out.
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

// A zero counts as not known and takes the standard value: 0 x 50 gives 80 columns, 132 x 0 gives
// 25 rows. Rows drop to the next standard count, so 49 gives 43. Even 20 x 10 gets 40 x 25, the
// smallest display here.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DisplayGeometryAdopted,
    testing::Values(GeometryCase{80, 25, {80, 25, 3}}, GeometryCase{0, 0, {80, 25, 3}},
                    GeometryCase{0, 50, {80, 50, 3}}, GeometryCase{132, 0, {80, 25, 3}},
                    GeometryCase{79, 24, {40, 25, 1}}, GeometryCase{20, 10, {40, 25, 1}},
                    GeometryCase{80, 42, {80, 25, 3}}, GeometryCase{80, 43, {80, 43, 3}},
                    GeometryCase{80, 49, {80, 43, 3}}, GeometryCase{200, 60, {80, 50, 3}},
                    GeometryCase{40, 50, {40, 50, 1}}));

}  // namespace
}  // namespace quentora
