// The line editor: the edit line, its cursor index, insert mode and the key
// group, and what every editing key does to them. It knows nothing of where
// keys come from or where the line is shown; it tells its events instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/editing_keys.h"

namespace quentora {

// The line limit: an edit line holds at most 255 characters.
inline constexpr std::size_t max_line_length = 255;
inline constexpr std::size_t key_group_capacity = 16;

class LineEditor;

// What the editor tells the outside world; each does nothing unless overridden.
class LineEditorEvents {
public:
    // One step changed the edit line or the cursor index; the arguments are
    // the line and the cursor index before it.
    virtual void edited(const LineEditor& editor, std::string_view line_before,
                        std::size_t cursor_before);
    virtual void bell();
    virtual void label_row_toggle();

protected:
    ~LineEditorEvents() = default;
};

// How a key ends the entry, when it does.
enum class EntryEnd { none, enter, break_entry };

class LineEditor {
public:
    explicit LineEditor(LineEditorEvents& events) : events_(events) {}

    const std::string& line() const { return line_; }
    std::size_t cursor() const { return cursor_; }
    bool insert_mode() const { return insert_; }
    std::size_t pending() const { return group_.size(); }

    // One key read: a character joins the key group (a full group goes in
    // first); a command puts the group in, then acts.
    EntryEnd press(EditKey key);
    // Puts the key group into the edit line as one step, or refuses it whole.
    void put_group();

private:
    struct CommandRule;
    static CommandRule rule(EditCommand command);

    void put_chars(std::string_view chars);
    template <typename Edit>
    void step(Edit edit);

    void cursor_left();
    void cursor_right();
    void word_left();
    void word_right();
    void go_to_start();
    void go_to_end();
    void erase_to_end();
    void erase_entry();
    void backspace();
    void delete_char();
    void tab();
    void insert_toggle();
    void label_row_toggle();
    void unassigned();
    void nothing() {}

    LineEditorEvents& events_;
    std::string line_;
    std::size_t cursor_ = 0;
    bool insert_ = false;
    std::string group_;
    std::string before_;  // the line before a step, kept to be reused
};

}  // namespace quentora
