// Code page 437, the PC's character set: the glyph of every byte, and the
// byte of a typed Unicode character.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quentora {

namespace cp437_tables {

inline constexpr std::u32string_view low_glyphs =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
inline constexpr std::u32string_view high_glyphs =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(low_glyphs.size() == 32 && high_glyphs.size() == 128);

inline constexpr std::string_view low_ascii = " oov*+*.#o#mfdd*><|!PS_|^v><L-^v";
inline constexpr std::string_view high_ascii =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--//!<>"
    "###|++++++|+++++++++-++++++++=+++++++++++++#####"
    "aBGpSsutFTOd8fen=+><()/~o..Vn2# ";
static_assert(low_ascii.size() == 32 && high_ascii.size() == 128);

}  // namespace cp437_tables

// The Unicode character that shows byte `code` (0 shows as a blank).
constexpr char32_t cp437_to_unicode(std::uint8_t code) {
    if (code < 0x20) return cp437_tables::low_glyphs[code];
    if (code == 0x7F) return U'⌂';
    if (code > 0x7F) return cp437_tables::high_glyphs[code - 0x80];
    return code;
}
// The byte whose glyph is `ch`, if code page 437 has one.
std::optional<std::uint8_t> cp437_from_unicode(char32_t ch);
// A printable ASCII stand-in for terminals that are not UTF-8.
constexpr char cp437_ascii(std::uint8_t code) {
    if (code < 0x20) return cp437_tables::low_ascii[code];
    if (code == 0x7F) return '^';
    if (code > 0x7F) return cp437_tables::high_ascii[code - 0x80];
    return static_cast<char>(code);
}

// A character's UTF-8 bytes: one to four.
struct Utf8 {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
};
constexpr Utf8 utf8_of(char32_t ch) {
    Utf8 u;
    const auto put = [&](unsigned v) { u.bytes[u.size++] = static_cast<char>(v); };
    if (ch < 0x80) {
        put(ch);
    } else if (ch < 0x800) {
        put(0xC0 | (ch >> 6));
        put(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        put(0xE0 | (ch >> 12));
        put(0x80 | ((ch >> 6) & 0x3F));
        put(0x80 | (ch & 0x3F));
    } else {
        put(0xF0 | (ch >> 18));
        put(0x80 | ((ch >> 12) & 0x3F));
        put(0x80 | ((ch >> 6) & 0x3F));
        put(0x80 | (ch & 0x3F));
    }
    return u;
}
// Appends `ch` as UTF-8.
void append_utf8(std::string& out, char32_t ch);

}  // namespace quentora
