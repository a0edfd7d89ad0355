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
    video.write_repeated(0, 0, Cell{' ', 0x0E}, 6);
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
        {"repeat over every cell", [](VideoMemory& v) { v.write_repeated(0, 0, Cell{}, 16); }, {0, 1, 2, 3}},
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

// Once a frame is out the spans start afresh, and the next frame looks only
// at the columns and rows changed since; a watcher whose last look was
// before that restart is given whole rows.
TEST(VideoMemory, KeepsTheColumnsAndRowsChangedSinceTheSpansRestarted) {
    using Spans = std::vector<std::vector<int>>;
    const struct {
        const char* name;
        void (*change)(VideoMemory&);
        Spans columns;  // first and end column of each row; 0, 0 for none
        std::vector<int> rows;
    } cases[] = {
        {"cells", [](VideoMemory& v) { v.at(2, 3) = Cell{'x', 7}, v.at(2, 1) = Cell{'y', 7}; },
         {{0, 0}, {0, 0}, {1, 4}, {0, 0}}, {2, 3}},
        {"repeat across a row end", [](VideoMemory& v) { v.write_repeated(1, 2, Cell{'y', 7}, 4); },
         {{0, 0}, {2, 4}, {0, 2}, {0, 0}}, {1, 3}},
        {"narrow scroll", [](VideoMemory& v) { v.scroll_up(Window{1, 1, 3, 2}, 1, 7); },
         {{0, 0}, {1, 3}, {1, 3}, {1, 3}}, {1, 4}},
        {"repeat over every cell", [](VideoMemory& v) { v.write_repeated(0, 0, Cell{}, 16); },
         {{0, 4}, {0, 4}, {0, 4}, {0, 4}}, {0, 4}},
    };
    const auto as_list = [](VideoMemory::Span span) { return std::vector<int>{span.first, span.end}; };
    for (const auto& c : cases) {
        VideoMemory video(4, 4);
        video.restart_spans();
        const std::uint64_t since = video.stamp();
        c.change(video);
        Spans columns;
        for (int row = 0; row < 4; ++row) columns.push_back(as_list(video.changed_span(row, since)));
        EXPECT_EQ(columns, c.columns) << c.name;
        EXPECT_EQ(as_list(video.changed_rows(since)), c.rows) << c.name;
    }
    VideoMemory video(4, 4);
    const std::uint64_t long_ago = video.stamp();
    video.at(0, 0) = Cell{'a', 7};
    video.restart_spans();
    const std::uint64_t restarted = video.stamp();
    video.at(1, 2) = Cell{'b', 7};
    EXPECT_EQ(as_list(video.changed_span(1, restarted)), (std::vector<int>{2, 3}));
    EXPECT_EQ(as_list(video.changed_span(0, long_ago)), (std::vector<int>{0, 4}));
    EXPECT_EQ(as_list(video.changed_rows(long_ago)), (std::vector<int>{0, 4}));
}

}  // namespace
}  // namespace quentora
