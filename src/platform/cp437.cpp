#include "platform/cp437.h"

#include <string_view>

namespace quentora {

namespace {

constexpr std::u32string_view low_glyphs =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr std::u32string_view high_glyphs =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(low_glyphs.size() == 32 && high_glyphs.size() == 128);

constexpr std::string_view low_ascii = " oov*+*.#o#mfdd*><|!PS_|^v><L-^v";
constexpr std::string_view high_ascii =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--//!<>"
    "###|++++++|+++++++++-++++++++=+++++++++++++#####"
    "aBGpSsutFTOd8fen=+><()/~o..Vn2# ";
static_assert(low_ascii.size() == 32 && high_ascii.size() == 128);

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code) {
    if (code < 0x20) return low_glyphs[code];
    if (code == 0x7F) return U'⌂';
    if (code > 0x7F) return high_glyphs[code - 0x80];
    return code;
}

std::optional<std::uint8_t> cp437_from_unicode(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
    for (int code = 1; code < 256; ++code)
        if ((code < 0x20 || code >= 0x7F) && cp437_to_unicode(static_cast<std::uint8_t>(code)) == ch)
            return static_cast<std::uint8_t>(code);
    return std::nullopt;
}

char cp437_ascii(std::uint8_t code) {
    if (code < 0x20) return low_ascii[code];
    if (code == 0x7F) return '^';
    if (code > 0x7F) return high_ascii[code - 0x80];
    return static_cast<char>(code);
}

void append_utf8(std::string& out, char32_t ch) {
    const auto put = [&](unsigned v) { out += static_cast<char>(v); };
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
}

}  // namespace quentora
