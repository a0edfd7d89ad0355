#include "console/line_entry.h"

#include <optional>

#include "console/editing_keys.h"
#include "console/line_display.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "program/program_end.h"

namespace quentora {

namespace {

constexpr std::uint8_t device_io_error = 57;
constexpr std::uint8_t input_past_end_of_file = 62;

// The next key from the keyboard; a keyboard that fails for good ends the
// entry as a device failure.
Key keyboard_key(Program& p) {
    std::optional<Key> key;
    try {
        key = p.platform.read_key();
    } catch (const DeviceFailure&) {
    }
    if (!key) raise_failure(p, device_io_error);
    return *key;
}

// The next key, from the keyboard or from redirected standard input; none
// at the end of the input.
std::optional<EditKey> next_key(Program& p) {
    if (p.screen.input_redirected) {
        std::uint8_t byte = 0;
        if (!p.platform.read_stdin(byte)) return std::nullopt;
        return key_from_code(byte);
    }
    return key_from_keyboard(keyboard_key(p), p.platform.enhanced_keyboard());
}

// Once the entry is finished its characters take the normal output path;
// with redirected output the console shows them too, unless it is not
// being typed on.
void write_finished(Program& p, const EntryDisplay& display, std::uint8_t ch) {
    put_char(p, ch);
    if (p.screen.output_redirected && display.echoes()) echo_char(p, ch);
}

// Writes the line from index `from` to its end: the cursor ends there.
void write_from(Program& p, const EntryDisplay& display, const std::string& line, std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i)
        write_finished(p, display, static_cast<std::uint8_t>(line[i]));
}

// Break and the end of redirected input leave the cursor behind the text
// typed so far, then stop the program.
void leave_at_end_of_line(Program& p, EntryDisplay& display, const LineEditor& editor) {
    write_from(p, display, editor.line(), editor.cursor());
    display.restore_cursor();
}

[[noreturn]] void break_entry(Program& p, EntryDisplay& display, const LineEditor& editor) {
    leave_at_end_of_line(p, display, editor);
    p.platform.flush_keyboard();
    stop_on_break(p);
}

[[noreturn]] void input_ended(Program& p, EntryDisplay& display, const LineEditor& editor) {
    leave_at_end_of_line(p, display, editor);
    raise_failure(p, input_past_end_of_file);
}

// Keys until Enter; Break and the end of input do not come back.
void edit(Program& p, LineEditor& editor, EntryDisplay& display) {
    for (;;) {
        if (!p.screen.input_redirected && !p.platform.key_waiting()) editor.put_group();
        display.show_cursor(editor.insert_mode());
        const std::optional<EditKey> key = next_key(p);
        display.hide_cursor();
        if (!key) input_ended(p, display, editor);
        switch (editor.press(*key)) {
            case EntryEnd::none: break;
            case EntryEnd::enter: return;
            case EntryEnd::break_entry: break_entry(p, display, editor);
        }
    }
}

// With redirected output the whole line has to reach standard output, so
// the display cursor first goes back to the start of the line. It only
// steps back there, writing nothing, so standard output receives the line
// once even when Enter was pressed inside the line.
void write_line_on_enter(Program& p, EntryDisplay& display, const LineEditor& editor) {
    const std::uint8_t row = p.screen.cursor_row;
    const std::uint8_t column = p.screen.cursor_column;
    std::size_t from = editor.cursor();
    if (p.screen.output_redirected) {
        if (display.echoes())
            for (; from > 0; --from) display.step_back();
        from = 0;
    }
    write_from(p, display, editor.line(), from);
    p.screen.cursor_row = row;
    p.screen.cursor_column = column;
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

void input_line(Program& p, std::string_view prompt, std::string& destination,
                std::uint16_t fixed_length, std::uint16_t flags) {
    put_text(p, prompt);
    EntryDisplay display(p);
    LineEditor editor(display);
    display.begin();
    edit(p, editor, display);
    write_line_on_enter(p, display, editor);
    display.restore_cursor();
    if ((flags & no_line_end_flag) == 0) write_finished(p, display, '\r');
    destination = stored_value(editor.line(), fixed_length);
}

}  // namespace quentora
