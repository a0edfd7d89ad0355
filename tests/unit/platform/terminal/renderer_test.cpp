// The renderer's output is fed to a terminal emulator (libvterm) and what the
// emulator then shows is compared with the video memory, cell by cell.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/terminal/renderer.h"
#include "support/filled_video.h"
#include "support/without_bce.h"

namespace quentora {
namespace {

// ANSI colour number of each PC colour 0..7.
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool is_blank(std::uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }
int indexed(const VTermColor& colour) { return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1; }

std::string hex(unsigned value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    do s.insert(s.begin(), digits[value % 16]); while (value /= 16);
    return s;
}

// The first byte the terminal must never receive: a control other than
// ESC, CR, LF and BS, DEL, malformed UTF-8, a C1 code point, or any 8-bit byte
// when the output is ASCII.
std::string forbidden_byte(const std::string& out, bool utf8) {
    for (std::size_t i = 0; i < out.size();) {
        const auto b = static_cast<std::uint8_t>(out[i]);
        const std::string at = " at offset " + std::to_string(i);
        if ((b < 0x20 && b != 0x1B && b != '\r' && b != '\n' && b != '\b') || b == 0x7F) return "control " + hex(b) + at;
        if (b < 0x80) { ++i; continue; }
        if (!utf8) return "8-bit byte " + hex(b) + at;
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > out.size()) return "bad UTF-8" + at;
        char32_t code = b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto c = static_cast<std::uint8_t>(out[i + k]);
            if ((c & 0xC0) != 0x80) return "bad UTF-8" + at;
            code = code << 6 | (c & 0x3F);
        }
        if (code >= 0x80 && code <= 0x9F) return "C1 code point" + at;
        i += length;
    }
    return {};
}

// libvterm with the callbacks that tell what is not in the cells.
class Terminal {
public:
    Terminal(int cols, int rows, bool utf8, bool bce = true) : vt_(vterm_new(rows, cols)), bce_(bce) {
        vterm_set_utf8(vt_, utf8);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
            auto* self = static_cast<Terminal*>(user);
            if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = value->boolean;
            if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = value->number;
            if (prop == VTERM_PROP_CURSORBLINK) self->cursor_blink = value->boolean;
            return 1;
        };
        callbacks_.sb_pushline = [](int, const VTermScreenCell*, void* user) {
            ++static_cast<Terminal*>(user)->scrolled;
            return 1;
        };
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~Terminal() { vterm_free(vt_); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void feed(std::string_view bytes) {
        const std::string fed = bce_ ? std::string(bytes) : without_bce_.translate(bytes);
        vterm_input_write(vt_, fed.data(), fed.size());
    }
    void resize(int cols, int rows) { vterm_set_size(vt_, rows, cols); }
    VTermScreenCell cell(int row, int col) const {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
        return cell;
    }
    VTermPos cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }

    bool cursor_visible = true;
    int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool cursor_blink = false;
    int scrolled = 0;

private:
    VTerm* vt_;
    bool bce_;
    test::WithoutBce without_bce_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
};

// Whether a terminal cell shows a video cell: a blank only needs the
// background, anything else glyph, colours and blink.
bool shows(const VTermScreenCell& got, Cell want, bool utf8) {
    if (indexed(got.bg) != ansi_of_pc[(want.attr >> 4) & 7] || got.attrs.reverse) return false;
    if (is_blank(want.ch)) return got.chars[0] == 0 || got.chars[0] == ' ' || got.chars[0] == 0xA0;
    const char32_t glyph = utf8 ? cp437_to_unicode(want.ch) : static_cast<char32_t>(cp437_ascii(want.ch));
    return got.chars[0] == glyph && got.chars[1] == 0 && got.attrs.blink == (want.attr >> 7) &&
           !got.attrs.bold && !got.attrs.underline &&
           indexed(got.fg) == ansi_of_pc[want.attr & 7] + (want.attr & 8);
}

// A renderer and the terminal it drives; every render is checked.
class Harness {
public:
    Harness(bool utf8, int cols = 80, int rows = 25, bool bce = true)
        : utf8_(utf8), bce_(bce), cols_(cols), rows_(rows), renderer(utf8, bce), terminal(cols, rows, utf8, bce) {
        renderer.set_terminal_size(cols, rows);
    }

    // Video memory that scrolled since the last frame may make the terminal
    // scroll as well; any other scroll is a fault.
    // As the display does, the spans of changes start afresh after a frame.
    std::string render(VideoMemory& video, const CursorState& cursor) {
        std::string out;
        renderer.render(video, cursor, out);
        video.restart_spans();
        terminal.feed(out);
        if (video.scroll_count() != scrolls_seen_) terminal.scrolled = 0;
        scrolls_seen_ = video.scroll_count();
        EXPECT_EQ(forbidden_byte(out, utf8_), "");
        EXPECT_EQ(first_difference(video, cursor), "");
        return out;
    }
    // Leaves the emulated terminal in a state the renderer knows nothing of.
    void scramble() {
        terminal.feed("\x1b[1;7;31;45mGARBAGE\x1b[12;30Hjunk\x1b[?25l\x1b[4 q");
        renderer.invalidate();
    }
    // The terminal window changes size; what it then shows is its own affair.
    void resize(int cols, int rows) {
        terminal.resize(cols, rows);
        terminal.scrolled = 0;
        renderer.set_terminal_size(cols, rows);
        cols_ = cols;
        rows_ = rows;
    }

    // A terminal smaller than the display shows the part of it from the
    // renderer's origin, and that part must hold the cursor.
    std::string first_difference(const VideoMemory& video, const CursorState& cursor) const {
        const Renderer::Origin origin = renderer.origin();
        for (int row = 0; row < rows_; ++row) {
            for (int col = 0; col < cols_; ++col) {
                const int vrow = row + origin.row, vcol = col + origin.col;
                const bool inside = vrow < video.rows() && vcol < video.width();
                const Cell want = inside ? video.at(vrow, vcol) : Cell{' ', 0x07};
                const VTermScreenCell got = terminal.cell(row, col);
                // Beyond the display a terminal without colour erase keeps its own blanks.
                if (!inside && !bce_ && indexed(got.bg) == -1) continue;
                if (!shows(got, want, utf8_))
                    return "cell " + std::to_string(row) + "," + std::to_string(col) + ": wanted " + hex(want.ch) +
                           "/" + hex(want.attr) + ", shows U+" + hex(got.chars[0]) + " fg " +
                           std::to_string(indexed(got.fg)) + " bg " + std::to_string(indexed(got.bg));
            }
        }
        if (terminal.scrolled) return "the terminal scrolled";
        if (cursor.style == CursorStyle::hidden) return terminal.cursor_visible ? "cursor shown" : "";
        if (!terminal.cursor_visible) return "cursor hidden";
        const VTermPos pos = terminal.cursor();
        const int row = std::min(cursor.row, video.rows() - 1) - origin.row;
        const int col = std::min(cursor.col, video.width() - 1) - origin.col;
        if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return "cursor out of view";
        if (pos.row != row || pos.col != col)
            return "cursor at " + std::to_string(pos.row) + "," + std::to_string(pos.col);
        const int shape = cursor.style == CursorStyle::underline ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                                                 : VTERM_PROP_CURSORSHAPE_BLOCK;
        if (terminal.cursor_shape != shape) return "cursor shape " + std::to_string(terminal.cursor_shape);
        // The PC's cursor blinks; the terminal's own look is the user's.
        const bool pc_shape = cursor.style != CursorStyle::terminal_default;
        return pc_shape && !terminal.cursor_blink ? "steady cursor" : "";
    }

    bool utf8_;
    bool bce_;
    int cols_, rows_;
    int scrolls_seen_ = 0;
    Renderer renderer;
    Terminal terminal;
};

void put(VideoMemory& video, int row, int col, std::string_view text, std::uint8_t attr) {
    for (char ch : text) video.at(row, col++) = Cell{static_cast<std::uint8_t>(ch), attr};
}

// A change of video memory between two checked renders.
struct Edit {
    const char* name;
    int term_cols, term_rows;  // the display is 80 x 25
    std::function<void(VideoMemory&)> before, after;
    CursorState cursor_before, cursor_after;
    void (*between)(Harness&) = nullptr;  // what happens to the terminal in between
};

constexpr auto hidden = CursorStyle::hidden;
constexpr auto underline = CursorStyle::underline;
constexpr auto block = CursorStyle::block;
constexpr auto terminal_default = CursorStyle::terminal_default;

void nothing(VideoMemory&) {}

// Whole rows, every column of the 80-column display.
Window rows(int top, int bottom) {
    return Window{static_cast<std::uint8_t>(top), 0, static_cast<std::uint8_t>(bottom), 79};
}

Cell cell(int ch, int attr) { return Cell{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(attr)}; }

void every_attribute(VideoMemory& v) {
    for (int a = 0; a < 256; ++a) v.at(8 + a / 64, a % 64) = cell('A' + a % 26, a);
}

void every_byte(VideoMemory& v) {
    for (int b = 0; b < 256; ++b) v.at(14 + b / 64, b % 64) = cell(b, b / 64 % 2 ? 0x1E : 0x07);
}

void mixed_screen(VideoMemory& v) {
    test::fill(v, Cell{' ', 0x17});
    put(v, 0, 0, "top left", 0x4F);
    put(v, 12, 30, "in the middle", 0x8E);
    put(v, 24, 70, "bottom end", 0x2A);
}

const Edit edits[] = {
    {"SingleCell", 80, 25, nothing, [](VideoMemory& v) { v.at(3, 10) = Cell{'x', 0x1E}; },
     {0, 0, hidden}, {3, 11, underline}},
    {"RunWithUnchangedCellsBetween", 80, 25, [](VideoMemory& v) { put(v, 5, 20, "Hello, world", 0x0E); },
     [](VideoMemory& v) { put(v, 5, 20, "Hullo, there", 0x0E); }, {5, 32, block}, {5, 32, underline}},
    {"EveryAttribute", 80, 25, nothing, every_attribute, {0, 0, underline}, {0, 0, hidden}},
    {"AttributesChangeUnderTheSameText", 80, 25, every_attribute,
     [](VideoMemory& v) {
         for (int a = 0; a < 256; ++a) v.at(8 + a / 64, a % 64).attr = static_cast<std::uint8_t>(a * 7 + 3);
     },
     {0, 0, hidden}, {9, 9, terminal_default}},
    {"BlanksTakeNewBackgrounds", 80, 25, [](VideoMemory& v) { put(v, 10, 0, "some yellow text", 0x0E); },
     [](VideoMemory& v) {
         put(v, 10, 0, "    ", 0x07);
         put(v, 10, 6, std::string_view("\0\0\xFF\xFF ", 5), 0x17);
         put(v, 11, 0, "blue  and  red", 0x1F);
         put(v, 11, 5, "  ", 0x4F);
     },
     {10, 16, underline}, {11, 14, block}},
    {"BlinkOnAndOff", 80, 25, [](VideoMemory& v) { put(v, 2, 0, "blinking", 0x8C); },
     [](VideoMemory& v) {
         put(v, 2, 0, "blin", 0x0C);
         put(v, 3, 0, "steady", 0x8A);
         put(v, 3, 6, "STILL", 0x0A);
     },
     {0, 0, hidden}, {3, 11, underline}},
    {"LastColumnAndBottomRight", 80, 25, [](VideoMemory& v) { put(v, 0, 0, "top", 0x07); },
     [](VideoMemory& v) {
         v.at(0, 79) = Cell{'R', 0x4F};
         put(v, 10, 77, "end", 0x07);
         put(v, 11, 0, "next", 0x07);
         put(v, 24, 75, "last!", 0x2E);
     },
     {0, 3, underline}, {12, 5, underline}},
    {"BottomRightWithTheCursorHidden", 80, 25, nothing, [](VideoMemory& v) { v.at(24, 79) = Cell{'Z', 0x70}; },
     {0, 0, hidden}, {24, 79, hidden}},
    {"CursorOnTheBottomRight", 80, 25, nothing, [](VideoMemory& v) { v.at(24, 79) = Cell{'Z', 0x70}; },
     {0, 0, underline}, {24, 79, block}},
    {"EveryByte", 80, 25, nothing, every_byte, {0, 0, hidden}, {17, 64, underline}},
    {"EveryByteOverText", 80, 25, [](VideoMemory& v) { test::fill(v, Cell{'#', 0x1E}); }, every_byte,
     {0, 0, hidden}, {0, 0, hidden}},
    {"ClippedToASmallerTerminal", 60, 20,
     [](VideoMemory& v) {
         put(v, 19, 50, "abcdefghijklmnopqrst", 0x0B);
         put(v, 22, 0, "never shown", 0x0E);
     },
     [](VideoMemory& v) {
         v.at(19, 59) = Cell{'!', 0x0F};
         put(v, 5, 55, "cut off here", 0x1E);
         v.at(24, 79) = Cell{'x', 0x07};
     },
     {22, 3, underline}, {24, 79, underline}},
    {"SmallTerminalFollowsTheCursorDownAndBack", 30, 10, mixed_screen,
     [](VideoMemory& v) { put(v, 3, 0, "back up here", 0x0E); }, {24, 79, underline}, {3, 12, block}},
    {"SmallTerminalScrollsTheLowerPartShown", 80, 12, every_byte,
     [](VideoMemory& v) {
         v.scroll_up(rows(10, 23), 1, 0x17);
         put(v, 23, 0, "new bottom line", 0x1E);
     },
     {20, 5, underline}, {20, 15, underline}},
    {"LargerTerminal", 100, 30, mixed_screen, [](VideoMemory& v) { put(v, 24, 75, "12345", 0x0E); },
     {24, 79, block}, {24, 79, block}},
    {"DisplayGetsNarrower", 80, 25, mixed_screen,
     [](VideoMemory& v) {
         v.resize(40, 25);
         put(v, 0, 0, "narrow", 0x0E);
     },
     {0, 0, hidden}, {0, 60, underline}},
    {"InvalidateRepaints", 80, 25, mixed_screen, [](VideoMemory& v) { put(v, 13, 30, "and below", 0x0A); },
     {12, 30, underline}, {12, 30, underline}, [](Harness& h) { h.scramble(); }},
    {"TerminalShrinks", 80, 25, mixed_screen, [](VideoMemory& v) { put(v, 19, 55, "edge", 0x0E); },
     {12, 30, underline}, {24, 79, underline}, [](Harness& h) { h.resize(60, 20); }},
    {"TerminalShrinksAndGrowsBack", 80, 25, mixed_screen, nothing, {12, 30, underline}, {12, 30, block},
     [](Harness& h) {
         h.resize(60, 20);
         h.resize(80, 25);
     }},
    {"ViewPortScrollsAboveTheFunctionKeyRow", 80, 25, mixed_screen,
     [](VideoMemory& v) {
         v.scroll_up(rows(0, 23), 1, 0x17);
         put(v, 23, 0, "new bottom line", 0x1E);
     },
     {23, 79, underline}, {23, 15, underline}},
    {"ScrollInTheMiddleByTwo", 80, 25, every_byte, [](VideoMemory& v) { v.scroll_up(rows(6, 15), 2, 0x1F); },
     {0, 0, hidden}, {15, 0, block}},
    {"ScrollsAfterWritesAndWritesAfterScrolls", 80, 25, mixed_screen,
     [](VideoMemory& v) {
         put(v, 20, 0, "written before", 0x0E);
         v.scroll_up(rows(0, 24), 1, 0x07);
         put(v, 24, 0, "and after", 0x0A);
         v.scroll_up(rows(3, 24), 3, 0x4F);
     },
     {12, 30, underline}, {24, 9, underline}},
    {"MoreScrollsThanVideoMemoryKeeps", 80, 25, every_attribute,
     [](VideoMemory& v) {
         for (int n = 0; n < 7; ++n) {
             v.scroll_up(rows(0, 23), 1, static_cast<std::uint8_t>(n * 0x10 + 7));
             put(v, 23, n, "line", 0x0B);
         }
     },
     {0, 0, hidden}, {23, 4, underline}},
    {"ScrollOnALargerTerminal", 100, 30, mixed_screen,
     [](VideoMemory& v) {
         v.scroll_up(rows(0, 24), 1, 0x07);
         v.scroll_up(rows(5, 20), 1, 0x17);
     },
     {24, 79, block}, {24, 0, block}},
    {"ScrollOnASmallerTerminal", 60, 20, every_byte, [](VideoMemory& v) { v.scroll_up(rows(0, 23), 2, 0x07); },
     {0, 0, hidden}, {18, 59, underline}},
    {"ScrollAfterTheTerminalShrank", 80, 25, mixed_screen, [](VideoMemory& v) { v.scroll_up(rows(1, 24), 1, 0x30); },
     {12, 30, underline}, {19, 0, underline}, [](Harness& h) { h.resize(70, 20); }},
    {"NarrowScrollIsNotTheTerminals", 80, 25, every_byte,
     [](VideoMemory& v) { v.scroll_up(Window{10, 5, 20, 70}, 1, 0x07); }, {0, 0, hidden}, {20, 5, underline}},
    {"UnknownTerminalSizeTakesTheDisplays", 80, 25, mixed_screen, [](VideoMemory& v) { v.at(24, 79).ch = '+'; },
     {0, 0, hidden}, {24, 79, underline}, [](Harness& h) { h.renderer.set_terminal_size(0, 0); }},
};

// Terminals with background colour erase, and without it.
class RendererRoundTrip : public testing::TestWithParam<std::tuple<Edit, bool, bool>> {};

TEST_P(RendererRoundTrip, TerminalShowsTheVideoMemory) {
    const auto& [edit, utf8, bce] = GetParam();
    Harness trip(utf8, edit.term_cols, edit.term_rows, bce);
    VideoMemory video(80, 25);
    edit.before(video);
    trip.render(video, edit.cursor_before);
    if (edit.between) edit.between(trip);
    edit.after(video);
    trip.render(video, edit.cursor_after);
}

INSTANTIATE_TEST_SUITE_P(Edits, RendererRoundTrip,
                         testing::Combine(testing::ValuesIn(edits), testing::Bool(), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Utf8" : "Ascii") +
                                    (std::get<2>(info.param) ? "" : "NoBce");
                         });

// Many frames of random edits, with now and then a disturbed terminal.
class RendererRandomFrames : public testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(RendererRandomFrames, StayInStepWithTheTerminal) {
    const auto& [utf8, bce] = GetParam();
    Harness trip(utf8, 80, 25, bce);
    VideoMemory video(80, 25);
    std::mt19937 random(2024);
    const auto pick = [&](int n) { return static_cast<int>(random() % n); };
    constexpr std::uint8_t attrs[] = {0x07, 0x0A, 0x0B, 0x0E, 0x1F, 0x17, 0x8C, 0x70, 0x4E, 0x0F};
    constexpr std::uint8_t chars[] = {' ', 0x00, 0xFF, 'a', 'b', 'Q', '-', 0x01, 0x1B, 0x7F, 0x9B, 0xB3, 0xDB};
    constexpr CursorStyle styles[] = {hidden, underline, block, terminal_default};
    for (int frame = 0; frame < 300 && !testing::Test::HasFailure(); ++frame) {
        for (int edit = pick(6); edit >= 0; --edit) {
            const int start = pick(80 * 25), length = 1 + pick(pick(4) ? 8 : 120);
            const Cell run{chars[pick(std::size(chars))], attrs[pick(std::size(attrs))]};
            video.write_repeated(start / 80, start % 80, run, length);
        }
        if (pick(4) == 0) {
            const int top = pick(25), bottom = top + pick(25 - top);
            const auto right = static_cast<std::uint8_t>(pick(5) ? 79 : pick(80));
            video.scroll_up(Window{static_cast<std::uint8_t>(top), 0, static_cast<std::uint8_t>(bottom), right},
                            1 + pick(3), attrs[pick(std::size(attrs))]);
        }
        if (frame % 60 == 59) trip.scramble();
        trip.render(video, CursorState{pick(25), pick(80), styles[pick(4)]});
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererRandomFrames, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Utf8" : "Ascii") +
                                    (std::get<1>(info.param) ? "" : "NoBce");
                         });

// The program's entry screen, its cursor on the first prompt.
void entry_screen(VideoMemory& v) {
    put(v, 1, 1, "Marquelle text editor.....", 0x0B);
    put(v, 3, 0, "Enter up to 10 lines for your Marquelle text announcement.", 0x0E);
    put(v, 5, 0, "   ---------1---------2---------3---------4---------5---------6---------7", 0x0A);
    put(v, 6, 0, " 1:", 0x0A);
}
constexpr CursorState on_prompt{6, 3, underline};

TEST(RendererBudget, EntryScreenFromInvalidateFitsIn600Bytes) {
    for (bool utf8 : {true, false}) {
        Harness trip(utf8);
        VideoMemory video(80, 25);
        entry_screen(video);
        EXPECT_LE(trip.render(video, on_prompt).size(), 600u);
        trip.scramble();
        EXPECT_LE(trip.render(video, on_prompt).size(), 600u);
    }
}

TEST(RendererBudget, NothingChangedSendsNothing) {
    Harness trip(true);
    VideoMemory video(80, 25);
    entry_screen(video);
    trip.render(video, on_prompt);
    EXPECT_EQ(trip.render(video, on_prompt), "");
    EXPECT_EQ(trip.render(video, {6, 3, hidden}), "\x1b[?25l");
    EXPECT_EQ(trip.render(video, {20, 40, hidden}), "");  // a hidden cursor is not moved
    // A blank keeps its place when only its invisible foreground changes.
    put(video, 0, 0, "    ", 0x0E);
    EXPECT_EQ(trip.render(video, {20, 40, hidden}), "");
}

TEST(RendererBudget, TypingAtTheEndOfALineCostsOneByte) {
    Harness trip(true);
    VideoMemory video(80, 25);
    entry_screen(video);
    put(video, 6, 3, "abc", 0x0A);
    trip.render(video, {6, 6, underline});
    video.at(6, 6) = Cell{'d', 0x0A};
    EXPECT_EQ(trip.render(video, {6, 7, underline}), "d");
}

// The 77th character behind the prompt on the bottom row of the view port:
// it goes into the last column, the view port scrolls, the cursor shows at
// the start of the new row. The terminal scrolls, nothing is sent again.
TEST(RendererBudget, TypingThatScrollsTheViewPortCostsAtMost32Bytes) {
    for (int view_top : {0, 7}) {
        Harness trip(true);
        VideoMemory video(80, 25);
        entry_screen(video);
        put(video, 24, 0, "1=help 2=save", 0x70);
        trip.render(video, {23, 3, underline});
        put(video, 23, 0, " 9:" + std::string(76, 'q'), 0x0A);
        trip.render(video, {23, 79, underline});
        video.at(23, 79) = Cell{'q', 0x0A};
        video.scroll_up(rows(view_top, 23), 1, 0x07);
        const std::string out = trip.render(video, {23, 0, underline});
        EXPECT_LE(out.size(), 32u) << view_top << ": " << testing::PrintToString(out);
    }
}

// A row that loses its text to blanks is erased to its end in one go.
TEST(RendererBudget, ABlankedTailIsErasedToTheEndOfTheLine) {
    Harness trip(true);
    VideoMemory video(80, 25);
    put(video, 6, 0, " 1:" + std::string(70, 'w'), 0x0A);
    trip.render(video, {6, 73, underline});
    put(video, 6, 3, std::string(70, ' '), 0x0A);
    EXPECT_EQ(trip.render(video, {6, 3, underline}), "\x1b[70D\x1b[K");
}

// A bell goes out with the cells it follows, the cursor as it is.
TEST(RendererBudget, PaintingLeavesTheCursorAlone) {
    Harness trip(true);
    VideoMemory video(80, 25);
    entry_screen(video);
    trip.render(video, on_prompt);
    std::string out;
    trip.renderer.paint(video, out);
    EXPECT_EQ(out, "");
    video.at(6, 3) = Cell{'z', 0x0A};
    trip.renderer.paint(video, out);
    EXPECT_EQ(out, "z");
}

// Nothing is sized by what the terminal reports beyond the display.
TEST(RendererBudget, AHugeTerminalCostsNoMoreThanTheDisplay) {
    Renderer renderer(true);
    renderer.set_terminal_size(65535, 65535);
    VideoMemory video(80, 25);
    entry_screen(video);
    std::string out;
    renderer.render(video, on_prompt, out);
    EXPECT_NE(out.find("Marquelle"), std::string::npos);
    EXPECT_LE(out.size(), 600u);
}

TEST(RendererBudget, InsertingBeforeATenCharacterTailCostsAtMost16Bytes) {
    Harness trip(true);
    VideoMemory video(80, 25);
    entry_screen(video);
    put(video, 6, 3, "0123456789", 0x0A);
    trip.render(video, {6, 3, underline});
    put(video, 6, 3, "X0123456789", 0x0A);
    EXPECT_LE(trip.render(video, {6, 4, underline}).size(), 16u);
}

// After the last column a terminal's cursor is somewhere it would rather
// not say (a deferred wrap): the next move is absolute, even one back.


struct Move {
    int from_row, from_col, to_row, to_col;
    const char* bytes;
};

// Terminals differ on where the cursor stands once the last column is
// written; a carriage return takes it to the start of that row on all of them.
TEST(RendererMoves, AfterTheLastColumnTheCursorLeavesFromTheStartOfItsRow) {
    const Move moves[] = {{0, 0, 3, 78, "\x1b[4;80Ha\r\x1b[78C"}, {0, 0, 3, 0, "\x1b[4;80Ha\r"},
                          {0, 0, 10, 79, "\x1b[4;80Ha\x1b[11;80H"}};
    for (const Move& m : moves) {
        Harness trip(true);
        VideoMemory video(80, 25);
        trip.render(video, {0, 0, underline});
        video.at(3, 79) = Cell{'a', 0x07};
        EXPECT_EQ(trip.render(video, {m.to_row, m.to_col, underline}), m.bytes) << m.to_row << ',' << m.to_col;
    }
}

// From a known cursor position to a cell that changes: the cheapest of
// CUP (parameters left out where they are 1), relative moves, CR, BS, or
// writing the unchanged cells in between again.
TEST(RendererMoves, TakeTheCheapestWay) {
    const Move moves[] = {
        {5, 10, 5, 11, "x"},           {5, 10, 5, 12, "xy"},        {5, 10, 5, 40, "\x1b[30C"},
        {5, 10, 5, 8, "\b\b"},         {5, 50, 5, 1, "\r\x1b[C"},   {5, 50, 5, 0, "\r"},
        {5, 10, 2, 10, "\x1b[3A"},     {5, 10, 6, 10, "\x1b[B"},    {5, 10, 0, 0, "\x1b[H"},
        {5, 10, 0, 5, "\x1b[;6H"},     {5, 10, 20, 60, "\x1b[21;61H"},
    };
    for (const Move& m : moves) {
        Harness trip(true);
        VideoMemory video(80, 25);
        put(video, 5, 10, "xyz", 0x07);
        trip.render(video, {m.from_row, m.from_col, underline});
        video.at(m.to_row, m.to_col) = Cell{'a', 0x07};
        EXPECT_EQ(trip.render(video, {m.to_row, m.to_col + 1, underline}), std::string(m.bytes) + "a")
            << m.to_row << "," << m.to_col;
    }
}

// The colours change by the shortest SGR: only what differs, or a full
// reset when that is shorter.
TEST(RendererMoves, ColoursChangeByTheShortestSgr) {
    const struct {
        std::uint8_t from, to;
        const char* sgr;
    } changes[] = {
        {0x0A, 0x0E, "\x1b[93m"}, {0x0A, 0x8A, "\x1b[5m"},  {0x8A, 0x0A, "\x1b[25m"},       {0x0A, 0x1A, "\x1b[44m"},
        {0x0A, 0x02, "\x1b[32m"}, {0x07, 0x4E, "\x1b[93;41m"}, {0x8A, 0x1C, "\x1b[0;91;44m"},
    };
    for (const auto& change : changes) {
        Harness trip(true);
        VideoMemory video(80, 25);
        video.at(5, 10) = Cell{'a', change.from};
        trip.render(video, {5, 11, underline});
        video.at(5, 11) = Cell{'b', change.to};
        EXPECT_EQ(trip.render(video, {5, 12, underline}), std::string(change.sgr) + "b");
    }
    // A blank takes the colours of the text after it when their background
    // is the same, so that text needs no change of its own.
    Harness trip(true);
    VideoMemory video(80, 25);
    video.at(5, 10) = Cell{'a', 0x0E};
    trip.render(video, {5, 11, underline});
    put(video, 5, 11, " T", 0x1E);
    video.at(5, 11).attr = 0x17;
    EXPECT_EQ(trip.render(video, {5, 13, underline}), "\x1b[44m T");
}

// A signal may end the run between a scroll's margins and their reset: the
// restore puts the margins back and leaves the cursor where it was.
TEST(RendererRelease, PutsBackScrollMarginsAFrameCutShortLeftSet) {
    Terminal terminal(80, 25, true);
    terminal.feed("\x1b[25;1Hbottom\x1b[1;24r\x1b[6;3H");
    terminal.feed(Renderer::restore_sequence());
    EXPECT_EQ(terminal.cursor().row, 5);
    EXPECT_EQ(terminal.cursor().col, 2);
    terminal.feed("\x1b[25;1H\n");  // a line feed on the last row scrolls the whole screen
    EXPECT_EQ(terminal.cell(23, 0).chars[0], static_cast<std::uint32_t>('b'));
    EXPECT_EQ(terminal.scrolled, 1);
}

TEST(RendererRelease, GivesTheTerminalBackWithTextAndCursorInPlace) {
    Harness trip(true);
    VideoMemory video(80, 25);
    entry_screen(video);
    trip.render(video, {6, 3, hidden});
    std::string out;
    trip.renderer.release(out);
    EXPECT_EQ(out, Renderer::restore_sequence());
    trip.terminal.feed(out);
    EXPECT_EQ(trip.first_difference(video, {6, 3, terminal_default}), "");
    trip.terminal.feed("x");
    const VTermScreenCell typed = trip.terminal.cell(6, 3);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&typed.fg));
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&typed.bg));
    EXPECT_FALSE(typed.attrs.blink);
}

}  // namespace
}  // namespace quentora
