// Line entry driven by random keys: the line never exceeds 255 characters,
// the cursor index stays within it, and after every key the display shows
// exactly the line behind the prompt with the logical cursor at the index.
#include <cstdint>
#include <cstdlib>

#include "console/editing_keys.h"
#include "console/line_display.h"
#include "console/line_editor.h"
#include "console/console.h"
#include "support/scripted_platform.h"

namespace {

using namespace quentora;

constexpr int first_column = 4;  // behind a three-character prompt on row 1

void check(const ScriptedPlatform& platform, const Console& p, const LineEditor& editor,
           std::size_t longest) {
    const std::string& line = editor.line();
    if (line.size() > max_line_length || editor.cursor() > line.size()) std::abort();
    const auto place = [](std::size_t i) {
        const std::size_t offset = first_column - 1 + i;
        return std::pair<int, int>(static_cast<int>(offset / 80), static_cast<int>(offset % 80));
    };
    for (std::size_t i = 0; i < longest; ++i) {
        const auto [row, col] = place(i);
        const std::uint8_t want = i < line.size() ? static_cast<std::uint8_t>(line[i]) : ' ';
        if (platform.memory.at(row, col).ch != want) std::abort();
    }
    const auto [row, col] = place(editor.cursor());
    if (p.screen.cursor_row != row + 1 || p.screen.cursor_column != col + 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScriptedPlatform platform;
    Console p(platform);
    adopt_display(p);
    clear_screen(p);
    put_text(p, " 1:");
    EntryDisplay display(p);
    LineEditor editor(display);
    display.begin();
    std::size_t longest = 0;
    // Each key is three bytes: character code, scan code, and whether a
    // further key is already waiting (typed ahead).
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        const EditKey key = key_from_keyboard(Key{data[i], data[i + 1]}, true);
        if (key.command == EditCommand::enter || key.command == EditCommand::break_entry) continue;
        editor.press(key);
        if (!(data[i + 2] & 1)) editor.put_group();
        if (editor.pending() == 0) {
            longest = std::max(longest, editor.line().size());
            check(platform, p, editor, longest);
            longest = editor.line().size();
        }
    }
    return 0;
}
