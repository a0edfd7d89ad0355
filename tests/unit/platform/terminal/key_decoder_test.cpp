/*
 * Feeds terminal byte sequences to a KeyDecoder and compares the keys that come out, each a
 * character and scan code pair. Bytes go in through feed() with an arrival time, next() is drained
 * until it gives nothing, and expire() stands in for the passing of silence. Tables of rows drive
 * the larger tests: complete sequences under many chunkings, sequences cut short, bytes spread
 * over time, and other erase bytes or character sets. Time is passed in by the tests, so nothing
 * here sleeps or depends on the machine's speed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace quentora {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of Key
// itself; inside the unnamed namespace below it would not be found and failures would print raw
// bytes. A typed a shows as (61,1E).
static void PrintTo(const Key& key, std::ostream* os) {
    char text[16];
    std::snprintf(text, sizeof text, "(%02X,%02X)", key.ch, key.scan);
    *os << text;
}

namespace {

using Keys = std::vector<Key>;

// The cast keeps characters above 0x7F usable where char is signed: '\x82' becomes 0x82 instead of
// a negative value that braces would reject as narrowing.
constexpr Key typed(char ch, std::uint8_t scan) { return {static_cast<std::uint8_t>(ch), scan}; }
// Keys without a character of their own come in two forms, told apart by the first byte: 0xE0
// here, 0x00 in ext(). The keypad's Enter has it the other way round, with 13 as the character and
// 0xE0 as the scan code.
constexpr Key grey(std::uint8_t scan) { return {0xE0, scan}; }
constexpr Key ext(std::uint8_t scan) { return {0x00, scan}; }
constexpr Key esc_key{0x1B, 0x01};
constexpr Key backspace{0x08, 0x0E};
constexpr Key ctrl_backspace{0x7F, 0x0E};

const std::string csi = "\x1b[";
const std::string ss3 = "\x1bO";

// A row has to be complete in itself: the test that uses it never lets time pass, so a sequence
// that needs silence belongs in SilenceRow.
struct Row {
    const char* name;
    std::string bytes;
    Keys keys;
    // The bytes come in one read, as a terminal sends a report: only then
    // are they what `keys` says.
    bool one_read = false;
};

using namespace std::chrono_literals;

// Any moment will do as the start: the decoder only compares times.
const KeyTime start = KeyTime{} + 1h;

// The length is passed along, so a NUL byte reaches the decoder like any other. With the default
// time, all chunks arrive at the same moment and no delay can run out between them.
void feed(KeyDecoder& decoder, const std::string& bytes, KeyTime at = start) {
    decoder.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), at);
}

// Appends to what is already in `out`, so keys from several reads add up in order.
void drain(KeyDecoder& decoder, Keys& out) {
    while (const auto key = decoder.next()) out.push_back(*key);
}

// Draining after each chunk lets a key that was decided too early show up in the result. expire()
// is not called, so whatever the decoder still holds stays pending for the caller to check.
Keys decode_in_chunks(KeyDecoder& decoder, const std::vector<std::string>& chunks) {
    Keys keys;
    for (const std::string& chunk : chunks) {
        feed(decoder, chunk);
        drain(decoder, keys);
    }
    return keys;
}

// Every family of terminal, one or two rows each; all complete, so no
// silence is needed to decide them.
const std::vector<Row>& sequence_rows() {
    // In the xterm rows the number after the semicolon is 1 plus the modifier bits: Shift 1, Alt
    // 2, Ctrl 4, Meta 8. So 7 is Alt with Ctrl and 13 is Meta with Ctrl, and both give the Alt
    // key, 0x9D for Right; Alt and Meta win over Ctrl. Shift alone leaves an arrow as it is.
    // Literals such as "\x1b" "a" are split because a hex escape would otherwise swallow the
    // letter or digit behind it.
    static const std::vector<Row> rows{
        // Typewriter and control keys.
        {"letter", "a", {typed('a', 0x1E)}},
        {"capital", "A", {typed('A', 0x1E)}},
        {"digit", "7", {typed('7', 0x08)}},
        {"tilde", "~", {typed('~', 0x29)}},
        {"enter", "\r", {typed(13, 0x1C)}},
        {"ctrl_enter", "\n", {typed(10, 0x1C)}},
        {"tab", "\t", {typed(9, 0x0F)}},
        {"erase_byte", "\x7f", {backspace}},
        {"ctrl_h", "\x08", {backspace}},
        {"ctrl_c", "\x03", {typed(3, 0x2E)}},
        {"ctrl_space", std::string(1, '\0'), {ext(0x03)}},
        {"ctrl_backslash", "\x1c", {typed(0x1C, 0x2B)}},
        // xterm.
        {"xterm_up", csi + "A", {grey(0x48)}},
        {"xterm_app_home", ss3 + "H", {grey(0x47)}},
        {"xterm_home", csi + "H", {grey(0x47)}},
        {"xterm_app_end", ss3 + "F", {grey(0x4F)}},
        {"xterm_ctrl_left", csi + "1;5D", {grey(0x73)}},
        {"xterm_ctrl_right", csi + "1;5C", {grey(0x74)}},
        {"xterm_ctrl_home", csi + "1;5H", {grey(0x77)}},
        {"xterm_ctrl_end", csi + "1;5F", {grey(0x75)}},
        {"xterm_shift_up", csi + "1;2A", {grey(0x48)}},
        {"xterm_alt_left", csi + "1;3D", {ext(0x9B)}},
        {"xterm_ctrl_alt_right", csi + "1;7C", {ext(0x9D)}},
        {"xterm_meta_left", csi + "1;9D", {ext(0x9B)}},
        {"xterm_meta_ctrl_right", csi + "1;13C", {ext(0x9D)}},
        {"xterm_meta_all_end", csi + "1;16F", {ext(0x9F)}},
        {"insert", csi + "2~", {grey(0x52)}},
        {"delete", csi + "3~", {grey(0x53)}},
        {"page_up", csi + "5~", {grey(0x49)}},
        {"page_down", csi + "6~", {grey(0x51)}},
        {"ctrl_page_up", csi + "5;5~", {grey(0x84)}},
        {"ctrl_page_down", csi + "6;5~", {grey(0x76)}},
        {"ctrl_delete", csi + "3;5~", {grey(0x93)}},
        {"f1", ss3 + "P", {ext(0x3B)}},
        {"shift_f1", csi + "1;2P", {ext(0x54)}},
        {"f5", csi + "15~", {ext(0x3F)}},
        {"ctrl_f5", csi + "15;5~", {ext(0x62)}},
        {"f10", csi + "21~", {ext(0x44)}},
        {"f11", csi + "23~", {ext(0x85)}},
        {"f12", csi + "24~", {ext(0x86)}},
        {"alt_f12", csi + "24;3~", {ext(0x8C)}},
        {"shift_tab", csi + "Z", {ext(0x0F)}},
        // VT220, Linux console, screen and tmux.
        {"vt220_home", csi + "1~", {grey(0x47)}},
        {"vt220_end", csi + "4~", {grey(0x4F)}},
        {"tmux_ctrl_home", csi + "1;5~", {grey(0x77)}},
        {"old_ss3_ctrl_left", ss3 + "5D", {grey(0x73)}},
        {"linux_f1", csi + "[A", {ext(0x3B)}},
        {"linux_f5", csi + "[E", {ext(0x3F)}},
        {"linux_alt_tab", "\x1b\t", {ext(0xA5)}},
        // rxvt.
        {"rxvt_home", csi + "7~", {grey(0x47)}},
        {"rxvt_end", csi + "8~", {grey(0x4F)}},
        {"rxvt_ctrl_home", csi + "7^", {grey(0x77)}},
        {"rxvt_ctrl_end", csi + "8^", {grey(0x75)}},
        {"rxvt_ctrl_page_down", csi + "6^", {grey(0x76)}},
        {"rxvt_ctrl_left", ss3 + "d", {grey(0x73)}},
        {"rxvt_ctrl_right", ss3 + "c", {grey(0x74)}},
        // PuTTY in normal cursor mode: Ctrl arrows after SS3.
        {"putty_ctrl_left", ss3 + "D", {grey(0x73)}},
        {"putty_ctrl_right", ss3 + "C", {grey(0x74)}},
        {"putty_ctrl_up", ss3 + "A", {grey(0x8D)}},
        {"putty_ctrl_down", ss3 + "B", {grey(0x91)}},
        {"rxvt_shift_up", csi + "a", {grey(0x48)}},
        {"rxvt_f1", csi + "11~", {ext(0x3B)}},
        {"rxvt_shift_f3", csi + "25~", {ext(0x56)}},
        {"rxvt_shift_f11", csi + "23$", {ext(0x87)}},
        {"rxvt_ctrl_f1", csi + "11^", {ext(0x5E)}},
        // Application keypad.
        {"keypad_enter", ss3 + "M", {typed(13, 0xE0)}},
        {"keypad_1", ss3 + "q", {typed('1', 0x4F)}},
        {"keypad_plus", ss3 + "k", {typed('+', 0x4E)}},
        {"keypad_shift_plus", ss3 + "2k", {typed('+', 0x4E)}},
        // st in normal keypad mode.
        {"st_insert", csi + "4h", {grey(0x52)}},
        {"st_delete", csi + "P", {grey(0x53)}},
        {"st_ctrl_end", csi + "J", {grey(0x75)}},
        {"st_ctrl_delete", csi + "M", {grey(0x93)}},
        // An X10 mouse report, its three raw bytes whatever they are.
        {"mouse_press", csi + "M !!z", {unknown_key, typed('z', 0x2C)}, true},
        {"mouse_far_corner", csi + "M#\xff\xff", {unknown_key}, true},
        {"mouse_bytes_that_look_like_keys", csi + "M\x1b[A\r", {unknown_key, typed(13, 0x1C)}, true},
        // Alt: Esc in front of a key.
        {"alt_letter", "\x1b" "a", {ext(0x1E)}},
        {"alt_capital", "\x1b" "A", {ext(0x1E)}},
        {"alt_1", "\x1b" "1", {ext(0x78)}},
        {"alt_0", "\x1b" "0", {ext(0x81)}},
        {"alt_equals", "\x1b=", {ext(0x83)}},
        {"alt_backquote", "\x1b`", {ext(0x29)}},
        {"alt_space", "\x1b ", {typed(' ', 0x39)}},
        {"alt_enter", "\x1b\r", {ext(0x1C)}},
        {"alt_backspace", "\x1b\x7f", {ext(0x0E)}},
        {"ctrl_alt_c", "\x1b\x03", {ext(0x2E)}},
        {"alt_left", "\x1b" + csi + "D", {ext(0x9B)}},
        {"alt_f1", "\x1b" + ss3 + "P", {ext(0x68)}},
        {"alt_ctrl_right", "\x1b" + csi + "1;5C", {ext(0x9D)}},
        {"alt_esc_then_key", "\x1b\x1bx", {ext(0x01), typed('x', 0x2D)}},
        {"alt_non_ascii", "\x1b\xc3\xa9", {unknown_key}},
        // Unknown sequences go whole, as one key.
        {"paste_start", csi + "200~", {unknown_key}},
        {"device_attributes", csi + "?1;2c", {unknown_key}},
        {"sub_parameters", csi + "1;5:3D", {unknown_key}},
        {"modify_other_keys", csi + "27;5;13~", {unknown_key}},
        {"keypad_5", csi + "E", {unknown_key}},
        {"unknown_ss3", ss3 + "z", {unknown_key}},
        {"unknown_linux", csi + "[F", {unknown_key}},
        {"unknown_then_key", csi + "9~x", {unknown_key, typed('x', 0x2D)}},
        // Longer than any key: one unknown key up to the final byte.
        {"endless_parameters", "ab" + csi + std::string(40, '1') + "~cd",
         {typed('a', 0x1E), typed('b', 0x30), unknown_key, typed('c', 0x2E), typed('d', 0x20)}},
        {"endless_ss3", ss3 + std::string(40, '5') + "qx", {unknown_key, typed('x', 0x2D)}},
        {"endless_broken_by_enter", csi + std::string(40, '1') + "\r", {unknown_key, typed(13, 0x1C)}},
        // String sequences: answers and reports, one unknown key each.
        {"osc_colour_bel", "ab\x1b]11;rgb:0000/0000/0000\x07" "cd",
         {typed('a', 0x1E), typed('b', 0x30), unknown_key, typed('c', 0x2E), typed('d', 0x20)}},
        {"osc_colour_st", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\x", {unknown_key, typed('x', 0x2D)}},
        {"osc_long", "\x1b]52;c;" + std::string(200, 'Q') + "\x07", {unknown_key}},
        {"dcs", "\x1bP1$r0m\x1b\\", {unknown_key}},
        {"apc", "\x1b_Gi=1;OK\x1b\\", {unknown_key}},
        {"pm", "\x1b^note\x1b\\", {unknown_key}},
        {"sos", "\x1bXtext\x1b\\", {unknown_key}},
        {"string_cancelled", "\x1b]11;x\x18y", {unknown_key, typed('y', 0x15)}},
        {"string_given_way_to_a_key", "\x1b]11;x" + csi + "D", {unknown_key, grey(0x4B)}},
        {"broken_by_enter", csi + "1;\r", {unknown_key, typed(13, 0x1C)}},
        {"alt_bracket_then_ctrl", csi + "\x01", {ext(0x1A), typed(1, 0x1E)}},
        // UTF-8.
        {"e_acute", "\xc3\xa9", {typed('\x82', 0)}},
        {"smiley", "\xe2\x98\xba", {typed(1, 0)}},
        {"house", "\xe2\x8c\x82", {typed('\x7f', 0)}},
        {"no_break_space", "\xc2\xa0", {typed('\xff', 0)}},
        {"not_in_cp437", "\xe4\xb8\xad", {unknown_key}},
        {"emoji", "\xf0\x9f\x98\x80", {unknown_key}},
        {"truncated", "\xc3" "a", {unknown_key, typed('a', 0x1E)}},
        {"stray_continuations", "\x80\x80z", {unknown_key, typed('z', 0x2C)}},
        {"overlong", "\xc0\xafz", {unknown_key, typed('z', 0x2C)}},
        {"overlong_three", "\xe0\x80\x80z", {unknown_key, typed('z', 0x2C)}},
        {"surrogate", "\xed\xa0\x80z", {unknown_key, typed('z', 0x2C)}},
        {"past_unicode", "\xf4\x90\x80\x80z", {unknown_key, typed('z', 0x2C)}},
    };
    return rows;
}

TEST(KeyDecoder, SequencesBecomePcKeysHoweverTheBytesAreChunked) {
    for (const Row& row : sequence_rows()) {
        SCOPED_TRACE(row.name);
        // Three ways to cut each row: whole, byte by byte, and in two at every inner position. A
        // three-byte sequence such as CSI A is therefore decoded four times: whole, as 1+1+1, as
        // 1+2 and as 2+1. A row marked one_read is tried whole only.
        std::vector<std::vector<std::string>> chunkings{{row.bytes}};
        std::vector<std::string> single_bytes;
        // Count and character, so that a NUL byte still makes a string of length one.
        for (char b : row.bytes) single_bytes.emplace_back(1, b);
        if (!row.one_read) chunkings.push_back(single_bytes);
        // Starts at 1 and stops before the size, so neither half is empty; a row of one byte gets
        // no split at all.
        for (std::size_t split = 1; split < row.bytes.size() && !row.one_read; ++split)
            chunkings.push_back({row.bytes.substr(0, split), row.bytes.substr(split)});
        for (const auto& chunks : chunkings) {
            // A new decoder for each chunking, so bytes left over from one cannot change the next.
            KeyDecoder decoder;
            EXPECT_EQ(decode_in_chunks(decoder, chunks), row.keys) << chunks.size() << " chunks";
            EXPECT_FALSE(decoder.pending());
        }
    }
}

struct SilenceRow {
    const char* name;
    std::string bytes;
    Keys before;      // what next() gives before the silence
    Keys at_silence;  // what expire() (then next()) gives
};

// These bytes could still be the start of something longer. Two Escs wait, since a sequence may
// follow as in Alt-Left; a third Esc settles the first two as Alt-Esc and is then held itself. Esc
// with [, O or ] alone ends as the Alt key, but once anything more of the sequence has come,
// silence makes it one unknown key.
TEST(KeyDecoder, HeldBytesAreDecidedOnlyBySilence) {
    const std::vector<SilenceRow> rows{
        {"lone_esc", "\x1b", {}, {esc_key}},
        {"esc_after_key", "a\x1b", {typed('a', 0x1E)}, {esc_key}},
        {"esc_esc", "\x1b\x1b", {}, {ext(0x01)}},
        {"three_escs", "\x1b\x1b\x1b", {ext(0x01)}, {esc_key}},
        {"alt_bracket", csi, {}, {ext(0x1A)}},
        {"alt_shift_o", ss3, {}, {ext(0x18)}},
        {"cut_csi", csi + "1;5", {}, {unknown_key}},
        {"cut_ss3", ss3 + "5", {}, {unknown_key}},
        {"cut_linux", csi + "[", {}, {unknown_key}},
        {"cut_mouse", csi + "M !", {}, {unknown_key}},
        {"alt_right_bracket", "\x1b]", {}, {ext(0x1B)}},
        {"cut_osc", "\x1b]11;rgb:00", {}, {unknown_key}},
        {"cut_osc_before_st", "\x1b]11;rgb:00\x1b", {}, {unknown_key}},
        {"cut_long_csi", csi + std::string(40, '1'), {}, {unknown_key}},
        {"cut_utf8", "\xe2\x98", {}, {unknown_key}},
        {"alt_cut_utf8", "\x1b\xc3", {}, {unknown_key}},
        {"stray_continuation", "\x80", {}, {unknown_key}},
    };
    for (const SilenceRow& row : rows) {
        SCOPED_TRACE(row.name);
        KeyDecoder decoder;
        EXPECT_EQ(decode_in_chunks(decoder, {row.bytes}), row.before);
        EXPECT_TRUE(decoder.pending());
        // The bytes arrived at `start`, so this is the exact deadline: reaching it is enough, it
        // need not be passed.
        decoder.expire(start + escape_delay);
        Keys decided;
        drain(decoder, decided);
        EXPECT_EQ(decided, row.at_silence);
        EXPECT_FALSE(decoder.pending());
        EXPECT_EQ(decoder.deadline(), std::nullopt);
        // Nothing of the decided bytes lingers into the next key.
        EXPECT_EQ(decode_in_chunks(decoder, {csi + "A"}), Keys{grey(0x48)});
    }
}

// Each byte `gap` after the one before, with the caller looking at every
// millisecond in between (as often as any wake-up could make it), then
// silence.
Keys arriving_apart(const std::string& bytes, std::chrono::milliseconds gap) {
    // One decoder for the whole run, since the bytes held between arrivals are what is being
    // tested.
    KeyDecoder decoder;
    Keys keys;
    KeyTime now = start;
    for (char byte : bytes) {
        feed(decoder, std::string(1, byte), now);
        // Stops one millisecond short of the next arrival: with a gap of 60 ms the last look is at
        // 59 ms, and the next byte is fed at 60 before any look at that time.
        for (KeyTime t = now; t < now + gap; t += 1ms) decoder.expire(t);
        drain(decoder, keys);
        now += gap;
    }
    // `now` is already one gap past the last byte, so the full delay has certainly run out for
    // whatever is still held.
    decoder.expire(now + escape_delay);
    drain(decoder, keys);
    return keys;
}

struct GapRow {
    const char* name;
    std::string bytes;
    std::chrono::milliseconds gap;
    Keys keys;
};

// The 60 ms rows show that the delay counts from the latest byte, not the first: the six bytes of
// Ctrl-Right take 300 ms to arrive and still make one key. At 150 ms the Esc is decided before the
// bracket comes, so the bracket and the D are ordinary characters. A change to escape_delay has to
// stay between these gaps.
TEST(KeyDecoder, BytesOfOneKeyOverASlowLinkStayOneKey) {
    const std::vector<GapRow> rows{
        {"left_10ms", csi + "D", 10ms, {grey(0x4B)}},
        {"left_60ms", csi + "D", 60ms, {grey(0x4B)}},
        {"ctrl_right_60ms", csi + "1;5C", 60ms, {grey(0x74)}},
        {"end_60ms", ss3 + "F", 60ms, {grey(0x4F)}},
        {"e_acute_60ms", "\xc3\xa9", 60ms, {typed('\x82', 0)}},
        // Slower than any link: Esc, then the rest typed as characters.
        {"left_150ms", csi + "D", 150ms, {esc_key, typed('[', 0x1A), typed('D', 0x20)}},
    };
    for (const GapRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(arriving_apart(row.bytes, row.gap), row.keys);
    }
}

// A mouse report's bytes come in the read of its CSI M; st's Ctrl-Delete
// is the CSI M alone, whatever is typed after it.
TEST(KeyDecoder, ABareCsiMIsCtrlDeleteAndTypingAfterItStaysTyped) {
    KeyDecoder decoder;
    // The boundary between the two reads is what matters: in a single read, a, b and c would be
    // taken as the three raw bytes of a mouse report, as in the mouse_press row.
    EXPECT_EQ(decode_in_chunks(decoder, {csi + "M", "abc"}),
              (Keys{grey(0x93), typed('a', 0x1E), typed('b', 0x30), typed('c', 0x2E)}));
}

// A string of any length is dropped as it comes, whatever the reads.
TEST(KeyDecoder, AStringSequenceOfAnyLengthIsOneKey) {
    KeyDecoder decoder;
    // One mebibyte of content in 1024 reads, with the terminator itself cut: the Esc ends one read
    // and the backslash opens the next. The y right behind the backslash must come out as typed,
    // which shows that the string ends exactly there.
    std::vector<std::string> chunks{"x\x1bP"};
    for (int i = 0; i < 1024; ++i) chunks.push_back(std::string(1024, 'q'));
    chunks.push_back("\x1b");
    chunks.push_back("\\y");
    EXPECT_EQ(decode_in_chunks(decoder, chunks), (Keys{typed('x', 0x2D), unknown_key, typed('y', 0x15)}));
    EXPECT_FALSE(decoder.pending());
}

// Looks one millisecond before the deadline and then on it. The early look must leave the Esc held
// and undecided, or a slow sequence would lose its first byte.
TEST(KeyDecoder, ALoneEscIsDecidedAtTheDelayAndNotBefore) {
    KeyDecoder decoder;
    feed(decoder, "\x1b", start);
    EXPECT_EQ(decoder.deadline(), start + escape_delay);
    decoder.expire(start + escape_delay - 1ms);
    EXPECT_EQ(decoder.next(), std::nullopt);
    EXPECT_TRUE(decoder.pending());
    decoder.expire(start + escape_delay);
    EXPECT_EQ(decoder.next(), esc_key);
    EXPECT_FALSE(decoder.pending());
}

// `erase` is the byte the terminal sends for Backspace, and `utf8` says whether bytes above 0x7F
// form UTF-8 sequences or are each one Latin-1 character. The rows of the other tests rely on the
// defaults, which take 0x7F as Backspace and read UTF-8.
struct ConfiguredRow {
    std::uint8_t erase;
    bool utf8;
    std::string bytes;
    Keys keys;
};

TEST(KeyDecoder, EraseByteAndEightBitCharactersFollowTheTerminal) {
    // Whatever the erase byte is, 0x08 stays Backspace, while DEL becomes Ctrl-Backspace once
    // another byte erases. An erase byte of 0x15 takes that byte away from Ctrl-U. The row with
    // NUL gives its length because the string would otherwise end before it. In Latin-1 the byte
    // 0xE9 is a whole character and is decided at once; in UTF-8 it would open a three-byte
    // sequence and be held.
    const std::vector<ConfiguredRow> rows{
        {0x08, true, "\x08\x7f", {backspace, ctrl_backspace}},
        {0x08, true, "\x1b\x08", {ext(0x0E)}},
        {0x15, true, "\x15\x08\x7f", {backspace, backspace, ctrl_backspace}},
        // A disabled erase byte leaves DEL as Backspace and NUL as Ctrl-Space.
        {0x00, true, std::string("\x7f\0", 2), {backspace, ext(0x03)}},
        // Latin-1: é ü, no-break space, a C1 control.
        {0x7F, false, "\xe9\xfc\xa0\x85", {typed('\x82', 0), typed('\x81', 0), typed('\xff', 0), unknown_key}},
        {0x7F, false, "\x1b\xe9", {unknown_key}},
    };
    for (const ConfiguredRow& row : rows) {
        SCOPED_TRACE(row.bytes);
        KeyDecoder decoder(row.erase, row.utf8);
        EXPECT_EQ(decode_in_chunks(decoder, {row.bytes}), row.keys);
        EXPECT_FALSE(decoder.pending());
    }
}

}  // namespace
}  // namespace quentora
