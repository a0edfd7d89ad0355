#include "platform/windows/console_keys.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "platform/pc_keyboard.h"

namespace quentora {

namespace {

struct NamedVk {
    std::uint16_t vk;
    NamedKey key;
};

constexpr std::array<NamedVk, 22> named_vks{{
    {0x21, NamedKey::page_up}, {0x22, NamedKey::page_down}, {0x23, NamedKey::end},
    {0x24, NamedKey::home},    {0x25, NamedKey::left},      {0x26, NamedKey::up},
    {0x27, NamedKey::right},   {0x28, NamedKey::down},      {0x2D, NamedKey::insert},
    {0x2E, NamedKey::del},     {0x70, NamedKey::f1},        {0x71, NamedKey::f2},
    {0x72, NamedKey::f3},      {0x73, NamedKey::f4},        {0x74, NamedKey::f5},
    {0x75, NamedKey::f6},      {0x76, NamedKey::f7},        {0x77, NamedKey::f8},
    {0x78, NamedKey::f9},      {0x79, NamedKey::f10},       {0x7A, NamedKey::f11},
    {0x7B, NamedKey::f12},
}};

// Shift, Ctrl, Alt (either side and the generic codes), the Windows keys,
// the lock keys: they type nothing by themselves. Nor does Ctrl-Break's
// record (VK_CANCEL): the break comes through the control handler.
constexpr std::array<std::uint16_t, 15> silent_vks{
    0x03, 0x10, 0x11, 0x12, 0x14, 0x5B, 0x5C, 0x90, 0x91, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,
};

constexpr std::uint16_t vk_tab = 0x09;
constexpr std::uint16_t vk_escape = 0x1B;
constexpr std::uint16_t vk_menu = 0x12;
constexpr std::uint16_t vk_2 = 0x32;
// The enhanced read marks keys of the grey blocks (keypad Enter and /) with
// this scan code, and the grey cursor keys with this character.
constexpr std::uint8_t grey_code = 0xE0;

// The code page 437 byte of a typed character; ASCII, controls included,
// is itself.
std::optional<std::uint8_t> cp437_of(std::uint16_t unicode) {
    if (unicode < 0x80) return static_cast<std::uint8_t>(unicode);
    if (unicode >= 0xD800 && unicode < 0xE000) return std::nullopt;  // half of a pair
    return cp437_from_unicode(unicode);
}

bool held(const ConsoleKeyEvent& e, std::uint32_t bits) { return (e.state & bits) != 0; }

Modifiers modifiers_of(const ConsoleKeyEvent& e) {
    return {held(e, key_state::shift), held(e, key_state::alt), held(e, key_state::ctrl)};
}

const NamedVk* named(std::uint16_t vk) {
    const auto it = std::find_if(named_vks.begin(), named_vks.end(),
                                 [vk](const NamedVk& n) { return n.vk == vk; });
    return it == named_vks.end() ? nullptr : &*it;
}

bool is_cursor_block(NamedKey key) { return key < NamedKey::f1; }

// A cursor or function key. Without ENHANCED_KEY a cursor key is the
// numeric keypad's (character 0), and with Alt it is a digit of an Alt
// composition, which types nothing until Alt is let go.
std::optional<Key> named_key_of(const ConsoleKeyEvent& e, NamedKey key) {
    const Modifiers mods = modifiers_of(e);
    const bool keypad = is_cursor_block(key) && !held(e, key_state::enhanced);
    if (keypad && mods.alt) return std::nullopt;
    Key code = named_key(key, mods);
    if (keypad && code.ch == grey_code) code.ch = 0;
    return code;
}

std::uint8_t scan_of(const ConsoleKeyEvent& e, std::uint8_t fallback) {
    if (held(e, key_state::enhanced)) return grey_code;
    return e.scan != 0 ? static_cast<std::uint8_t>(e.scan) : fallback;
}

// A key that types a character.
Key character_key(const ConsoleKeyEvent& e) {
    const std::optional<std::uint8_t> code = cp437_of(e.unicode);
    if (!code) return unknown_key;
    const std::uint8_t fallback = *code < 0x80 ? ascii_key(*code).scan : 0;
    Key key{*code, scan_of(e, fallback)};
    // E0h and F0h with a scan code read as grey keys: typed characters
    // with those codes come as Alt and the keypad make them, without one.
    if (*code == grey_code || *code == 0xF0) key.scan = 0;
    // Alt with Ctrl is AltGr: the character the layout puts there.
    const bool alt_only = held(e, key_state::alt) && !held(e, key_state::ctrl);
    if (alt_only && *code < 0x80) return alt_key(key);
    return key;
}

}  // namespace

std::optional<Key> bios_key(const ConsoleKeyEvent& e) {
    // Alt let go after digits on the keypad: the character they composed.
    if (!e.key_down) {
        if (e.vk != vk_menu || e.unicode == 0) return std::nullopt;
        const std::optional<std::uint8_t> code = cp437_of(e.unicode);
        return code ? Key{*code, 0} : unknown_key;
    }
    if (std::find(silent_vks.begin(), silent_vks.end(), e.vk) != silent_vks.end())
        return std::nullopt;
    if (const NamedVk* n = named(e.vk)) return named_key_of(e, n->key);
    const Modifiers mods = modifiers_of(e);
    if (e.vk == vk_tab && (mods.shift || mods.ctrl || mods.alt))
        return named_key(NamedKey::back_tab, mods);
    // wine reports Esc without its character.
    if (e.vk == vk_escape && e.unicode == 0) {
        ConsoleKeyEvent esc = e;
        esc.unicode = 0x1B;
        return character_key(esc);
    }
    if (e.unicode == 0) {
        // Ctrl-2 is the PC's Ctrl-@, which types NUL.
        if (e.vk == vk_2 && mods.ctrl && !mods.alt) return ascii_key(0);
        return std::nullopt;  // a key without a character the PC has no code for
    }
    return character_key(e);
}

}  // namespace quentora
