// Prompted line entry: keys from the keyboard or from redirected standard
// input through the line editor, the echo, and the three ways an entry
// ends: Enter, the break command, the end of redirected input.
#include "console/console.h"

#include <optional>

#include "console/editing_keys.h"
#include "console/line_display.h"
#include "console/line_editor.h"
#include "common/characters.h"
#include "common/failure.h"

namespace quentora {

namespace {

// The next key, from the keyboard or from redirected standard input; none
// at the end of the input.
std::optional<EditKey> next_key(Console& c) {
    if (c.screen.input_redirected) {
        std::uint8_t byte = 0;
        if (!c.platform.read_stdin(byte)) return std::nullopt;
        return key_from_code(byte);
    }
    return key_from_keyboard(c.platform.read_key(), c.platform.enhanced_keyboard());
}

// Once the entry is finished its characters take the normal output path;
// with redirected output the console shows them too, unless it is not
// being typed on.
void write_finished(Console& c, const EntryDisplay& display, std::uint8_t ch) {
    put_char(c, ch);
    if (c.screen.output_redirected && display.echoes()) echo_char(c, ch);
}

// Writes the line from index `from` to its end: the cursor ends there.
void write_from(Console& c, const EntryDisplay& display, const std::string& line, std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i)
        write_finished(c, display, static_cast<std::uint8_t>(line[i]));
}

// Break and the end of redirected input leave the cursor behind the text
// typed so far, then stop the program.
void leave_at_end_of_line(Console& c, EntryDisplay& display, const LineEditor& editor) {
    write_from(c, display, editor.line(), editor.cursor());
    display.restore_cursor();
}

[[noreturn]] void break_entry(Console& c, EntryDisplay& display, const LineEditor& editor) {
    leave_at_end_of_line(c, display, editor);
    c.platform.flush_keyboard();
    throw BreakCommand{};
}

[[noreturn]] void input_ended(Console& c, EntryDisplay& display, const LineEditor& editor) {
    leave_at_end_of_line(c, display, editor);
    fail(Failure::input_past_end_of_file);
}

// Keys until Enter; the break command and the end of input throw.
// While keys wait nothing is drawn, so the cursor is shown only for a wait.
void edit(Console& c, LineEditor& editor, EntryDisplay& display) {
    for (;;) {
        const bool waiting = !c.screen.input_redirected && c.platform.key_waiting();
        if (!c.screen.input_redirected && !waiting) editor.put_group();
        if (!waiting) display.show_cursor(editor.insert_mode());
        const std::optional<EditKey> key = next_key(c);
        if (!waiting) display.hide_cursor();
        if (!key) input_ended(c, display, editor);
        switch (editor.press(*key)) {
            case EntryEnd::none: break;
            case EntryEnd::enter: return;
            case EntryEnd::break_entry: break_entry(c, display, editor);
        }
    }
}

// With redirected output the whole line has to reach standard output, so
// the display cursor first goes back to the start of the line. It only
// steps back there, writing nothing, so standard output receives the line
// once even when Enter was pressed inside the line.
void write_line_on_enter(Console& c, EntryDisplay& display, const LineEditor& editor) {
    const std::uint8_t row = c.screen.cursor_row;
    const std::uint8_t column = c.screen.cursor_column;
    std::size_t from = editor.cursor();
    if (c.screen.output_redirected) {
        if (display.echoes())
            display.step_back(from);
        from = 0;
    }
    write_from(c, display, editor.line(), from);
    c.screen.cursor_row = row;
    c.screen.cursor_column = column;
}

// Held in a std::string, the value always finds room: no string space
// runs out.
std::string stored_value(const std::string& line, std::uint16_t fixed_length) {
    if (fixed_length == 0) return line;
    std::string field = line.substr(0, fixed_length);
    field.resize(fixed_length, ' ');
    return field;
}

}  // namespace

void input_line(Console& c, std::string_view prompt, std::string& destination,
                std::uint16_t fixed_length, std::uint16_t flags) {
    put_text(c, prompt);
    EntryDisplay display(c);
    LineEditor editor(display);
    display.begin();
    edit(c, editor, display);
    write_line_on_enter(c, display, editor);
    display.restore_cursor();
    if ((flags & no_line_end_flag) == 0) write_finished(c, display, carriage_return);
    destination = stored_value(editor.line(), fixed_length);
}

}  // namespace quentora
