// The function-key line, the last display row below the view port: one
// label per 8 columns, or blank.
#include <string>

#include "console/screen_internals.h"

namespace quentora {

namespace {

constexpr int label_width = 8;

// No key has a text of its own, so a label is the key's number alone.
std::string label(int key) {
    std::string text = std::to_string(key);
    text.resize(label_width, ' ');
    return text;
}

void draw_labels(Program& p) {
    const ScreenState& s = p.screen;
    for (int key = 1; key <= s.width / label_width; ++key) {
        const std::string text = label(key);
        for (int i = 0; i < label_width; ++i)
            write_cell(p, s.rows, (key - 1) * label_width + i + 1,
                       static_cast<std::uint8_t>(text[i]), s.output_attribute);
    }
}

}  // namespace

void draw_function_key_line(Program& p) {
    begin_screen_operation(p);
    const ScreenState& s = p.screen;
    if (s.function_key_line_shown)
        draw_labels(p);
    else
        p.platform.write_repeated(static_cast<std::uint8_t>(s.rows - 1), 0, ' ', s.fill_attribute,
                                  s.width);
}

}  // namespace quentora
