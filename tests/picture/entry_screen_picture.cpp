// The README's picture of the entry screen: the program in an 80x25
// pseudo-terminal, three lines typed, the screen as libvterm holds it
// written out as SVG, cell by cell in the PC colours the program chose.
//
//   entry_screen_picture               the SVG on standard output
//   entry_screen_picture --check FILE  exit 1 when FILE is not that SVG
#include <stdlib.h>
#include <vterm.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "harness/program_texts.h"
#include "harness/pty_session.h"

namespace {

constexpr int cell_width = 9;
constexpr int cell_height = 18;

// The PC text palette, by colour number.
constexpr const char* palette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

// The terminal's default colours stand for the PC's light grey on black;
// a colour the PC has no number for shows as white, visibly wrong.
const char* colour(e2e::PcColour c, int default_colour) {
    if (c == -1) c = default_colour;
    return c >= 0 && c < 16 ? palette[c] : "#FFFFFF";
}

void append_escaped(std::string& out, char32_t ch) {
    if (ch == U'&') { out += "&amp;"; return; }
    if (ch == U'<') { out += "&lt;"; return; }
    if (ch == U'>') { out += "&gt;"; return; }
    if (ch < 0x80) { out += static_cast<char>(ch); return; }
    if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (ch & 0x3F));
}

// One row's text: each run of cells in one colour is one <text>, blanks
// between its glyphs included; blank cells take any colour.
void draw_row(std::ostringstream& svg, const e2e::PtySession& t, int row) {
    const int baseline = row * cell_height - 5;
    int col = 1;
    while (col <= t.cols()) {
        if (t.glyph(row, col) == U' ' || t.glyph(row, col) == 0) { ++col; continue; }
        const e2e::PcColour fg = t.fg(row, col);
        const int first = col;
        int last = col;
        std::string text;
        for (; col <= t.cols(); ++col) {
            const char32_t g = t.glyph(row, col) == 0 ? U' ' : t.glyph(row, col);
            if (g != U' ' && t.fg(row, col) != fg) break;
            append_escaped(text, g);
            if (g != U' ') last = col;
        }
        text.resize(text.find_last_not_of(' ') + 1);
        svg << "<text x=\"" << (first - 1) * cell_width << "\" y=\"" << baseline << "\" fill=\""
            << colour(fg, 7) << "\" textLength=\"" << (last - first + 1) * cell_width
            << "\" lengthAdjust=\"spacingAndGlyphs\">" << text << "</text>\n";
    }
}

std::string picture(const e2e::PtySession& t) {
    const int width = t.cols() * cell_width;
    const int height = t.rows() * cell_height;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\""
        << height << "\" viewBox=\"0 0 " << width << " " << height << "\"\n"
        << "     font-family=\"DejaVu Sans Mono, Consolas, Menlo, monospace\" font-size=\"15\""
        << " xml:space=\"preserve\">\n"
        << "<title>quentora's entry screen in a terminal of 80 by 25, three lines typed</title>\n"
        << "<rect width=\"" << width << "\" height=\"" << height << "\" fill=\"#000000\"/>\n";
    for (int row = 1; row <= t.rows(); ++row)
        for (int col = 1; col <= t.cols(); ++col)
            if (const e2e::PcColour bg = t.bg(row, col); bg != -1 && bg != 0)
                svg << "<rect x=\"" << (col - 1) * cell_width << "\" y=\"" << (row - 1) * cell_height
                    << "\" width=\"" << cell_width << "\" height=\"" << cell_height << "\" fill=\""
                    << colour(bg, 0) << "\"/>\n";
    for (int row = 1; row <= t.rows(); ++row) draw_row(svg, t, row);
    if (t.cursor_visible()) {
        // In the colour of the text before it, in the cursor's shape.
        const e2e::Pos c = t.cursor();
        const int shape = t.cursor_look().first;
        int x = (c.col - 1) * cell_width, y = (c.row - 1) * cell_height;
        int w = cell_width, h = cell_height;
        if (shape == VTERM_PROP_CURSORSHAPE_UNDERLINE) { y += cell_height - 3; h = 2; }
        if (shape == VTERM_PROP_CURSORSHAPE_BAR_LEFT) w = 2;
        svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h
            << "\" fill=\"" << colour(t.fg(c.row, c.col > 1 ? c.col - 1 : c.col), 7) << "\"/>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 1 && !check) {
        std::cerr << "usage: entry_screen_picture [--check FILE]\n";
        return 2;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "quentora-picture-XXXXXX").string();
    if (!::mkdtemp(dir.data())) return 2;
    std::string svg;
    {
        e2e::Command command;
        command.cwd = dir;
        e2e::PtySession t(command, 25, 80);
        const bool typed = e2e::enter_line(t, 1, "Spring sale from Monday: everything at half price") &&
                           e2e::enter_line(t, 2, "") && e2e::enter_line(t, 3, "Doors open at 9.") &&
                           t.wait_for_cursor(e2e::Pos{10, 4});
        if (!typed) {
            std::cerr << "the entry screen did not come up as expected:\n" << t.dump();
            return 2;
        }
        t.settle();
        svg = picture(t);
    }  // the program is ended before it writes anything
    std::filesystem::remove_all(dir);
    if (!check) {
        std::cout << svg;
        return 0;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string kept{std::istreambuf_iterator<char>(in), {}};
    if (kept == svg) return 0;
    std::cerr << argv[2] << " no longer shows what the program draws; scripts/make-picture "
                            "draws it again. The program draws now:\n"
              << svg;
    return 1;
}
