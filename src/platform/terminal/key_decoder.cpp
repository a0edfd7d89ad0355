#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/cp437.h"

namespace quentora {
namespace {

constexpr std::uint8_t esc = 0x1B;

// A decoded key. A named key keeps its name and modifiers so that an Esc in
// front of it can add Alt.
struct Typed {
    Key key{};
    std::optional<NamedKey> named;
    Modifiers mods{};
};

Typed plain(Key key) { return {key, std::nullopt, {}}; }
Typed named(NamedKey key, Modifiers mods) { return {named_key(key, mods), key, mods}; }

// What the bytes at the front of the buffer make: a key and how many bytes
// it took, or (length 0) nothing yet because more bytes may follow.
struct Step {
    std::size_t length = 0;
    Typed typed{};
    // The bytes taken open a sequence whose rest is dropped as it comes;
    // it makes one unknown key once it ends (no key now).
    KeyDecoder::Skip opens = KeyDecoder::Skip::none;
};

Step wait_for_more() { return {}; }
Step opening(std::size_t length, KeyDecoder::Skip kind) { return {length, {}, kind}; }
Step whole(std::size_t length, Typed typed) { return {length, typed}; }
Step whole(std::size_t length, Key key) { return {length, plain(key)}; }

struct Context {
    std::uint8_t erase;
    bool utf8;
    bool at_silence;  // no more bytes are coming: decide what is there
};

std::uint8_t at(std::string_view in, std::size_t i) { return static_cast<std::uint8_t>(in[i]); }

// ---- Modifiers and parameters of CSI and SS3 sequences ----

// xterm's modifier parameter: 1 + Shift(1) + Alt(2) + Ctrl(4) + Meta(8).
Modifiers modifiers(int param) {
    if (param < 2) return {};
    const int bits = param - 1;
    return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

Modifiers operator|(Modifiers a, Modifiers b) {
    return {a.shift || b.shift, a.alt || b.alt, a.ctrl || b.ctrl};
}

// No terminal key sends more than two numbers; anything else (private
// markers, sub-parameters, intermediates) is a sequence we do not know.
struct Params {
    int count = 0;
    std::array<int, 2> value{1, 1};
};

std::optional<Params> parse_params(std::string_view body) {
    Params params;
    if (body.empty()) return params;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = body.find(';', start);
        const std::string_view field = body.substr(start, end - start);
        if (params.count == 2) return std::nullopt;
        int value = 0;
        for (char c : field) {
            if (c < '0' || c > '9') return std::nullopt;
            value = std::min(value * 10 + (c - '0'), 9999);
        }
        params.value[params.count++] = field.empty() ? 1 : value;
        if (end == std::string_view::npos) return params;
        start = end + 1;
    }
}

// ---- Key tables ----

constexpr Modifiers no_mods{};
constexpr Modifiers shift_mod{true, false, false};
constexpr Modifiers ctrl_mod{false, false, true};

// A key named by the final byte of a CSI or SS3 sequence, and what that
// final says of the modifiers when no parameter does.
struct LetterKey {
    char final;
    NamedKey key;
    Modifiers implied;
};

// rxvt sends Shift with the arrows as lower-case finals.
constexpr std::array<LetterKey, 15> csi_letter_keys{{
    {'A', NamedKey::up, no_mods},       {'B', NamedKey::down, no_mods},
    {'C', NamedKey::right, no_mods},    {'D', NamedKey::left, no_mods},
    {'H', NamedKey::home, no_mods},     {'F', NamedKey::end, no_mods},
    {'P', NamedKey::f1, no_mods},       {'Q', NamedKey::f2, no_mods},
    {'R', NamedKey::f3, no_mods},       {'S', NamedKey::f4, no_mods},
    {'Z', NamedKey::back_tab, no_mods},
    {'a', NamedKey::up, shift_mod},     {'b', NamedKey::down, shift_mod},
    {'c', NamedKey::right, shift_mod},  {'d', NamedKey::left, shift_mod},
}};

// The arrows after SS3 are Ctrl ones: the cursor keys are never switched to
// application mode, and in normal mode PuTTY sends its Ctrl arrows this way
// (upper case) and rxvt its own (lower case). A terminal that another
// program left in application mode sends its plain arrows so as well; they
// then move by words. Home, End and F1..F4 are the plain keys.
constexpr std::array<LetterKey, 14> ss3_letter_keys{{
    {'A', NamedKey::up, ctrl_mod},     {'B', NamedKey::down, ctrl_mod},
    {'C', NamedKey::right, ctrl_mod},  {'D', NamedKey::left, ctrl_mod},
    {'H', NamedKey::home, no_mods},    {'F', NamedKey::end, no_mods},
    {'P', NamedKey::f1, no_mods},      {'Q', NamedKey::f2, no_mods},
    {'R', NamedKey::f3, no_mods},      {'S', NamedKey::f4, no_mods},
    {'a', NamedKey::up, ctrl_mod},     {'b', NamedKey::down, ctrl_mod},
    {'c', NamedKey::right, ctrl_mod},  {'d', NamedKey::left, ctrl_mod},
}};

// Reports that carry raw bytes after their final, any values: the X10
// mouse report (CSI M, then button, column and row), which another program
// may have left switched on.
struct TrailedReport {
    char final;
    std::size_t trailing;
};

constexpr std::array<TrailedReport, 1> trailed_reports{{{'M', 3}}};

// st in normal keypad mode sends its editing keys as the terminal's own
// editing commands; the parameters must match exactly. Its Ctrl-Delete,
// a bare CSI M, is told from a mouse report by the bytes after it.
struct ExactKey {
    std::string_view body;
    char final;
    NamedKey key;
    Modifiers mods;
};

constexpr std::array<ExactKey, 9> st_keys{{
    {"4", 'h', NamedKey::insert, no_mods},  {"4", 'l', NamedKey::insert, shift_mod},
    {"", 'L', NamedKey::insert, ctrl_mod},  {"", 'P', NamedKey::del, no_mods},
    {"2", 'K', NamedKey::del, shift_mod},   {"", 'M', NamedKey::del, ctrl_mod},
    {"", 'J', NamedKey::end, ctrl_mod},     {"", 'K', NamedKey::end, shift_mod},
    {"2", 'J', NamedKey::home, shift_mod},
}};

// `CSI n~` (and rxvt's `n^`, `n$`, `n@`). 23 and 24 are Shift-F1/F2 on rxvt
// but F11/F12 elsewhere; F11/F12 it is. 25 on are Shift-F3 on (rxvt, Linux).
struct NumberedKey {
    int number;
    NamedKey key;
    bool shifted;
};

constexpr std::array<NumberedKey, 28> numbered_keys{{
    {1, NamedKey::home, false},     {2, NamedKey::insert, false},   {3, NamedKey::del, false},
    {4, NamedKey::end, false},      {5, NamedKey::page_up, false},  {6, NamedKey::page_down, false},
    {7, NamedKey::home, false},     {8, NamedKey::end, false},
    {11, NamedKey::f1, false},      {12, NamedKey::f2, false},      {13, NamedKey::f3, false},
    {14, NamedKey::f4, false},      {15, NamedKey::f5, false},      {17, NamedKey::f6, false},
    {18, NamedKey::f7, false},      {19, NamedKey::f8, false},      {20, NamedKey::f9, false},
    {21, NamedKey::f10, false},     {23, NamedKey::f11, false},     {24, NamedKey::f12, false},
    {25, NamedKey::f3, true},       {26, NamedKey::f4, true},       {28, NamedKey::f5, true},
    {29, NamedKey::f6, true},       {31, NamedKey::f7, true},       {32, NamedKey::f8, true},
    {33, NamedKey::f9, true},       {34, NamedKey::f10, true},
}};

// The numeric keypad in application mode, left on by some other program.
struct KeypadKey {
    char final;
    Key key;
};

constexpr std::array<KeypadKey, 16> keypad_keys{{
    {'M', {0x0D, 0xE0}}, {'j', {'*', 0x37}}, {'k', {'+', 0x4E}}, {'m', {'-', 0x4A}},
    {'n', {'.', 0x53}},  {'o', {'/', 0xE0}}, {'p', {'0', 0x52}}, {'q', {'1', 0x4F}},
    {'r', {'2', 0x50}},  {'s', {'3', 0x51}}, {'t', {'4', 0x4B}}, {'u', {'5', 0x4C}},
    {'v', {'6', 0x4D}},  {'w', {'7', 0x47}}, {'x', {'8', 0x48}}, {'y', {'9', 0x49}},
}};

template <typename Table, typename Matches>
const typename Table::value_type* find_entry(const Table& table, Matches matches) {
    const auto it = std::find_if(table.begin(), table.end(), matches);
    return it == table.end() ? nullptr : &*it;
}

// `CSI 1;m X`, and the older `SS3 m X`, carry the modifiers last; without
// a parameter the final itself tells.
template <typename Table>
std::optional<Typed> letter_key(const Table& table, const Params& params, char final) {
    const LetterKey* entry = find_entry(table, [&](const LetterKey& e) { return e.final == final; });
    if (!entry) return std::nullopt;
    if (params.count == 0) return named(entry->key, entry->implied);
    return named(entry->key, modifiers(params.value[params.count - 1]));
}

Modifiers suffix_modifiers(char final) {
    switch (final) {
        case '^': return {false, false, true};
        case '$': return {true, false, false};
        case '@': return {true, false, true};
        default: return {};
    }
}

Typed numbered_key(const Params& params, char final) {
    const int number = params.value[0];
    const NumberedKey* entry =
        find_entry(numbered_keys, [&](const NumberedKey& e) { return e.number == number; });
    if (params.count == 0 || !entry) return plain(unknown_key);
    Modifiers mods = suffix_modifiers(final);
    if (entry->shifted) mods.shift = true;
    if (params.count == 2) mods = mods | modifiers(params.value[1]);
    return named(entry->key, mods);
}

Typed csi_key(std::string_view body, char final) {
    const auto same = [&](const ExactKey& e) { return e.body == body && e.final == final; };
    if (const ExactKey* entry = find_entry(st_keys, same)) return named(entry->key, entry->mods);
    const std::optional<Params> params = parse_params(body);
    if (!params) return plain(unknown_key);
    if (const auto key = letter_key(csi_letter_keys, *params, final)) return *key;
    if (final == '~' || final == '^' || final == '$' || final == '@') return numbered_key(*params, final);
    return plain(unknown_key);
}

Typed ss3_key(std::string_view body, char final) {
    const std::optional<Params> params = parse_params(body);
    if (!params) return plain(unknown_key);
    if (const auto key = letter_key(ss3_letter_keys, *params, final)) return *key;
    if (const KeypadKey* entry = find_entry(keypad_keys, [&](const KeypadKey& e) { return e.final == final; }))
        return plain(entry->key);
    return plain(unknown_key);
}

// ---- Byte-level decoding ----

bool is_parameter(std::uint8_t c) { return c >= 0x30 && c <= 0x3F; }
bool is_final(std::uint8_t c) { return c >= 0x40 && c <= 0x7E; }
// rxvt ends Shift forms with '$', which is otherwise an intermediate byte.
bool is_csi_body(std::uint8_t c) { return is_parameter(c) || (c >= 0x20 && c <= 0x2F && c != '$'); }
bool is_csi_final(std::uint8_t c) { return is_final(c) || c == '$'; }
bool is_continuation(std::uint8_t c) { return (c & 0xC0) == 0x80; }
bool is_string_start(std::uint8_t c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

// How many of `in` the rest of a skipped sequence takes, and whether it
// ends there. A string ends at BEL or ST (ESC \), is cut by CAN or SUB,
// and gives way to any other Esc, which starts a key of its own; an Esc at
// the very end waits to see which.
struct SkipEnd {
    std::size_t length = 0;
    bool ended = false;
};

SkipEnd skip_string(std::string_view in) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::uint8_t c = at(in, i);
        if (c == 0x07 || c == 0x18 || c == 0x1A) return {i + 1, true};
        if (c != esc) continue;
        if (i + 1 == in.size()) return {i, false};
        return in[i + 1] == '\\' ? SkipEnd{i + 2, true} : SkipEnd{i, true};
    }
    return {in.size(), false};
}

// An over-long CSI or SS3 sequence runs on to its final byte, or stops at
// a byte that cannot belong to it.
SkipEnd skip_sequence(std::string_view in, bool (*is_body)(std::uint8_t), bool (*is_end)(std::uint8_t)) {
    std::size_t i = 0;
    while (i < in.size() && is_body(at(in, i))) ++i;
    if (i == in.size()) return {i, false};
    return {is_end(at(in, i)) ? i + 1 : i, true};
}

SkipEnd skip_rest(std::string_view in, KeyDecoder::Skip kind) {
    switch (kind) {
        case KeyDecoder::Skip::csi: return skip_sequence(in, is_csi_body, is_csi_final);
        case KeyDecoder::Skip::ss3: return skip_sequence(in, is_parameter, is_final);
        default: return skip_string(in);
    }
}

// No key's sequence comes near this; a longer one is dropped from here on
// as its bytes come, up to its final byte, and is one unknown key: a flood
// of parameter bytes is never held, and none of it becomes typing.
constexpr std::size_t max_sequence_length = 32;

Step read_key(std::string_view in, const Context& cx, bool alt_allowed);

Step with_alt(Step inner) {
    if (inner.length == 0) return inner;
    ++inner.length;
    if (inner.opens != KeyDecoder::Skip::none) return inner;
    Typed& typed = inner.typed;
    if (typed.named) {
        typed.mods.alt = true;
        typed.key = named_key(*typed.named, typed.mods);
    } else {
        typed.key = alt_key(typed.key);
    }
    return inner;
}

// A sequence that stopped (at silence, or at a byte that cannot belong to
// it) after `length` bytes. Nothing after ESC [ or ESC O: that was Alt-[ or
// Alt-O. Otherwise the part seen is one unknown key.
Step unfinished(std::string_view in, std::size_t length, bool alt_allowed) {
    if (length > 2) return whole(length, unknown_key);
    if (!alt_allowed) return whole(1, ascii_key(esc));
    return with_alt(whole(1, ascii_key(at(in, 1))));
}

// The Linux console's F1..F5: ESC [ [ A..E.
Step read_linux_function_key(std::string_view in, const Context& cx) {
    if (in.size() < 4) return cx.at_silence ? whole(in.size(), unknown_key) : wait_for_more();
    const std::uint8_t c = at(in, 3);
    if (c >= 'A' && c <= 'E')
        return whole(4, named(static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + (c - 'A')), {}));
    return whole(is_final(c) ? 4 : 3, unknown_key);
}

// A report with raw bytes after its final (at `final_at`, right after CSI)
// is one unknown key, its bytes whatever they are. They come in the same
// read as the final, so a final that ends what was read is a key.
std::optional<Step> read_trailed_report(std::string_view in, const Context& cx, std::size_t final_at) {
    const TrailedReport* report =
        find_entry(trailed_reports, [&](const TrailedReport& r) { return r.final == in[final_at]; });
    if (final_at != 2 || !report) return std::nullopt;
    if (in.size() == final_at + 1) return whole(final_at + 1, csi_key({}, in[final_at]));
    const std::size_t length = final_at + 1 + report->trailing;
    if (in.size() >= length) return whole(length, unknown_key);
    return cx.at_silence ? whole(in.size(), unknown_key) : wait_for_more();
}

Step read_csi(std::string_view in, const Context& cx, bool alt_allowed) {
    if (in.size() > 2 && in[2] == '[') return read_linux_function_key(in, cx);
    std::size_t i = 2;
    while (i < in.size() && i < max_sequence_length && is_csi_body(at(in, i))) ++i;
    if (i == max_sequence_length) return opening(i, KeyDecoder::Skip::csi);
    if (i == in.size() && !cx.at_silence) return wait_for_more();
    if (i == in.size() || !is_csi_final(at(in, i))) return unfinished(in, i, alt_allowed);
    if (const std::optional<Step> report = read_trailed_report(in, cx, i)) return *report;
    return whole(i + 1, csi_key(in.substr(2, i - 2), in[i]));
}

Step read_ss3(std::string_view in, const Context& cx, bool alt_allowed) {
    std::size_t i = 2;
    while (i < in.size() && i < max_sequence_length && is_parameter(at(in, i))) ++i;
    if (i == max_sequence_length) return opening(i, KeyDecoder::Skip::ss3);
    if (i == in.size() && !cx.at_silence) return wait_for_more();
    if (i < in.size() && is_final(at(in, i))) return whole(i + 1, ss3_key(in.substr(2, i - 2), in[i]));
    return unfinished(in, i, alt_allowed);
}

// ESC starts a sequence, or is Alt on the key after it, or stands alone.
// One Alt is enough: in ESC ESC x the second Esc is a key of its own.
Step read_escape(std::string_view in, const Context& cx, bool alt_allowed) {
    if (in.size() == 1) return cx.at_silence ? whole(1, ascii_key(esc)) : wait_for_more();
    if (in[1] == '[') return read_csi(in, cx, alt_allowed);
    if (in[1] == 'O') return read_ss3(in, cx, alt_allowed);
    // OSC, DCS, APC, PM, SOS: answers and reports, never keys. Alone they
    // are Alt with the key after Esc.
    if (is_string_start(at(in, 1))) {
        if (in.size() > 2) return opening(2, KeyDecoder::Skip::string);
        if (!cx.at_silence) return wait_for_more();
    }
    if (!alt_allowed) return whole(1, ascii_key(esc));
    return with_alt(read_key(in.substr(1), cx, false));
}

Key character_key(char32_t ch) {
    const std::optional<std::uint8_t> code = cp437_from_unicode(ch);
    return code ? Key{*code, 0} : unknown_key;
}

// Malformed UTF-8 from `from` on: it and the continuation bytes after it are
// one unknown key.
Step skip_malformed(std::string_view in, const Context& cx, std::size_t from) {
    std::size_t i = from;
    while (i < in.size() && is_continuation(at(in, i))) ++i;
    if (i == in.size() && !cx.at_silence) return wait_for_more();
    return whole(i, unknown_key);
}

Step read_utf8(std::string_view in, const Context& cx) {
    const std::uint8_t lead = at(in, 0);
    if (lead < 0xC2 || lead > 0xF4) return skip_malformed(in, cx, 1);
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t ch = lead & (0x7F >> length);
    // The second byte's range excludes overlong forms, surrogates and
    // characters past U+10FFFF.
    std::uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    std::uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (std::size_t i = 1; i < length; ++i) {
        if (i == in.size()) return cx.at_silence ? whole(i, unknown_key) : wait_for_more();
        const std::uint8_t c = at(in, i);
        if (c < low || c > high) return skip_malformed(in, cx, i);
        ch = (ch << 6) | (c & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return whole(length, character_key(ch));
}

Step read_key(std::string_view in, const Context& cx, bool alt_allowed) {
    const std::uint8_t b = at(in, 0);
    if (b == cx.erase) return whole(1, backspace_key);
    if (b == esc) return read_escape(in, cx, alt_allowed);
    if (b < 0x80) return whole(1, ascii_key(b));
    if (cx.utf8) return read_utf8(in, cx);
    return whole(1, character_key(b));  // Latin-1
}

// 0 is the disabled value of a terminal setting; an Esc erase byte would
// eat every sequence; an 8-bit one would clash with typed characters.
std::uint8_t usable_erase(std::uint8_t erase) {
    return erase == 0 || erase == esc || erase >= 0x80 ? 0x7F : erase;
}

}  // namespace

KeyDecoder::KeyDecoder(std::uint8_t erase, bool utf8) : erase_(usable_erase(erase)), utf8_(utf8) {}

void KeyDecoder::feed(const std::uint8_t* bytes, std::size_t count, KeyTime now) {
    if (count == 0) return;
    held_.append(reinterpret_cast<const char*>(bytes), count);
    last_byte_ = now;
    decode_held(false);
}

std::optional<Key> KeyDecoder::next() { return ready_.pop(); }

std::optional<KeyTime> KeyDecoder::deadline() const {
    if (!pending()) return std::nullopt;
    return last_byte_ + escape_delay;
}

void KeyDecoder::expire(KeyTime now) {
    if (pending() && now >= last_byte_ + escape_delay) decode_held(true);
}

// A skipped sequence that silence cuts short ends there, an Esc held at
// its end included: a lost terminator is no Esc key.
void KeyDecoder::decode_held(bool at_silence) {
    const Context cx{erase_, utf8_, at_silence};
    std::string_view rest = held_;
    while (skip_ != Skip::none || !rest.empty()) {
        if (skip_ != Skip::none) {
            const SkipEnd end = skip_rest(rest, skip_);
            const bool ended = end.ended || at_silence;
            rest.remove_prefix(ended && !end.ended ? rest.size() : end.length);
            if (!ended) break;
            ready_.push(unknown_key);
            skip_ = Skip::none;
            continue;
        }
        const Step step = read_key(rest, cx, true);
        if (step.length == 0) break;
        if (step.opens != Skip::none) skip_ = step.opens;
        else ready_.push(step.typed.key);
        rest.remove_prefix(step.length);
    }
    held_.erase(0, held_.size() - rest.size());
}

}  // namespace quentora
