#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/video_memory.h"

namespace quentora {
namespace {

TEST(VideoMemory, ScrollMovesOnlyTheWindowAndFillsWithTheAttribute) {
    VideoMemory video(4, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) video.at(r, c) = Cell{static_cast<std::uint8_t>('a' + r), 7};
    video.scroll_up(Window{0, 0, 1, 3}, 1, 0x0A);
    EXPECT_EQ(video.at(0, 0), (Cell{'b', 7}));
    EXPECT_EQ(video.at(1, 2), (Cell{' ', 0x0A}));
    EXPECT_EQ(video.at(2, 3), (Cell{'c', 7}));  // below the window: untouched
    video.scroll_up(Window{0, 0, 2, 3}, 0, 0x1F);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(video.at(r, 1), (Cell{' ', 0x1F}));
}

TEST(VideoMemory, TeletypeWrapsKeepsAttributesAndScrollsAtTheBottom) {
    VideoMemory video(3, 2);
    video.fill(Cell{' ', 0x0E});
    TeletypeCursor cursor{1, 1};
    for (std::uint8_t ch : {'x', 'y'}) EXPECT_FALSE(teletype(video, cursor, ch));
    // 'y' went into the last column; the wrap scrolled the whole display.
    EXPECT_EQ(video.at(0, 1), (Cell{'x', 0x0E}));
    EXPECT_EQ(video.at(0, 2), (Cell{'y', 0x0E}));
    EXPECT_EQ(cursor.row, 1);
    EXPECT_EQ(cursor.col, 0);
    EXPECT_TRUE(teletype(video, cursor, 0x07));
    EXPECT_EQ(video.at(1, 0).ch, ' ');
    teletype(video, cursor, 'z');
    teletype(video, cursor, '\r');
    EXPECT_EQ(cursor.col, 0);
}

}  // namespace
}  // namespace quentora
