#include <gtest/gtest.h>

#include <vector>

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

// Whoever shows video memory relies on these marks to look only at changed
// rows and to scroll with it; a missing mark leaves a stale picture.
TEST(VideoMemory, MarksTheRowsEachOperationChangesAndTheScrollsOfWholeRows) {
    const struct {
        const char* name;
        void (*change)(VideoMemory&);
        std::vector<int> rows;
    } cases[] = {
        {"cell", [](VideoMemory& v) { v.at(2, 3) = Cell{'x', 7}; }, {2}},
        {"repeat across a row end", [](VideoMemory& v) { v.write_repeated(1, 2, Cell{'y', 7}, 4); }, {1, 2}},
        {"narrow scroll", [](VideoMemory& v) { v.scroll_up(Window{1, 1, 3, 2}, 1, 7); }, {1, 2, 3}},
        {"fill", [](VideoMemory& v) { v.fill(Cell{}); }, {0, 1, 2, 3}},
        {"copy", [](VideoMemory& v) { v = VideoMemory(v); }, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        VideoMemory video(4, 4);
        const std::uint64_t before = video.stamp();
        c.change(video);
        std::vector<int> changed;
        for (int row = 0; row < 4; ++row)
            if (video.row_stamp(row) > before) changed.push_back(row);
        EXPECT_EQ(changed, c.rows) << c.name;
        EXPECT_EQ(video.scroll_count(), 0) << c.name;  // none of these scrolls whole rows
    }
    VideoMemory video(4, 4);
    video.scroll_up(Window{1, 0, 3, 3}, 2, 0x1F);
    video.scroll_up(Window{0, 0, 3, 3}, 0, 7);  // blanking is no scroll
    ASSERT_EQ(video.scroll_count(), 1);
    const RowScroll& scroll = video.scroll(0);
    EXPECT_EQ((std::vector<int>{scroll.top, scroll.bottom, scroll.lines, scroll.fill_attr}),
              (std::vector<int>{1, 3, 2, 0x1F}));
    EXPECT_GT(scroll.stamp, 0u);
}

}  // namespace
}  // namespace quentora
