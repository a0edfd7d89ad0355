/*
 * Edits one line of text in memory, key by key. Typed characters gather in a group and enter the
 * line together; a command key first puts that group in, then finds its row in a table and runs
 * the member function named there. Changes to the line or cursor run inside one wrapper, which
 * saves the earlier state and reports only real changes to the events object. The cursor index
 * stays between 0 and the line's length, and the line never grows past max_line_length.
 */
#include "console/line_editor.h"

#include <algorithm>
#include <utility>

#include "common/characters.h"
#include "common/table.h"

namespace quentora {

void LineEditorEvents::edited(const LineEditor&, std::string_view, std::size_t) {}
void LineEditorEvents::bell() {}
void LineEditorEvents::label_row_toggle() {}

namespace {

bool is_word_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

struct LineEditor::CommandRule {
    EntryEnd ends;          // the entry ends here
    bool ends_insert_mode;  // every cursor movement leaves insert mode
    void (LineEditor::*act)();
};

LineEditor::CommandRule LineEditor::rule(EditCommand command) {
    using enum EditCommand;
    // Every command but `character`, which never comes here.
    static constexpr Table<EditCommand, CommandRule, 18> rules = {{
        {enter, {EntryEnd::enter, true, &LineEditor::nothing}},
        {break_entry, {EntryEnd::break_entry, true, &LineEditor::nothing}},
        {cursor_left, {EntryEnd::none, true, &LineEditor::cursor_left}},
        {cursor_right, {EntryEnd::none, true, &LineEditor::cursor_right}},
        {word_left, {EntryEnd::none, true, &LineEditor::word_left}},
        {word_right, {EntryEnd::none, true, &LineEditor::word_right}},
        {go_to_start, {EntryEnd::none, true, &LineEditor::go_to_start}},
        {go_to_end, {EntryEnd::none, true, &LineEditor::go_to_end}},
        {erase_to_end, {EntryEnd::none, true, &LineEditor::erase_to_end}},
        {erase_entry, {EntryEnd::none, true, &LineEditor::erase_entry}},
        {no_action, {EntryEnd::none, true, &LineEditor::nothing}},
        {backspace, {EntryEnd::none, false, &LineEditor::backspace}},
        {delete_char, {EntryEnd::none, false, &LineEditor::delete_char}},
        {tab, {EntryEnd::none, false, &LineEditor::tab}},
        {insert_toggle, {EntryEnd::none, false, &LineEditor::insert_toggle}},
        {label_row_toggle, {EntryEnd::none, false, &LineEditor::label_row_toggle}},
        {function_key, {EntryEnd::none, false, &LineEditor::nothing}},
        {unassigned, {EntryEnd::none, false, &LineEditor::unassigned}},
    }};
    static_assert(has_one_row_for_each(rules, [](EditCommand c) {
        return c != character && static_cast<int>(c) <= static_cast<int>(unassigned);
    }), "every editing command has its rule");
    return look_up(rules, command).value_or(CommandRule{EntryEnd::none, false, &LineEditor::unassigned});
}

EntryEnd LineEditor::press(EditKey key) {
    if (key.command == EditCommand::character) {
        if (group_.size() == key_group_capacity) put_group();
        group_ += static_cast<char>(key.ch);
        return EntryEnd::none;
    }
    // Must come before the rule is applied: the waiting characters go in under the insert mode
    // they were typed in, and the command then works from the cursor they leave.
    put_group();
    const CommandRule r = rule(key.command);
    if (r.ends_insert_mode) insert_ = false;
    (this->*r.act)();
    return r.ends;
}

void LineEditor::put_group() {
    if (group_.empty()) return;
    put_chars(group_);
    // Emptied even when the line refused the group, so refused characters are dropped and not
    // tried again.
    group_.clear();
}

// The whole group goes in, or none of it with one bell.
void LineEditor::put_chars(std::string_view chars) {
    // Overwriting lengthens the line only by what runs past its end: 5 characters at index 8 of a
    // 10-character line give 13, while inserting them gives 15.
    const std::size_t grown = insert_ ? line_.size() + chars.size()
                                      : std::max(line_.size(), cursor_ + chars.size());
    if (grown > max_line_length) {
        events_.bell();
        return;
    }
    step([&] {
        if (insert_) line_.insert(cursor_, chars);
        else line_.replace(cursor_, chars.size(), chars);
        cursor_ += chars.size();
    });
}

// The view passed to the event points into before_, so it holds only until the next step
// overwrites that buffer. An edit that changes nothing, such as cursor left at index 0, raises no
// event.
template <typename Edit>
void LineEditor::step(Edit edit) {
    before_.assign(line_);
    const std::size_t cursor_before = cursor_;
    edit();
    if (line_ != before_ || cursor_ != cursor_before) events_.edited(*this, before_, cursor_before);
}

void LineEditor::cursor_left() {
    step([&] { cursor_ -= cursor_ > 0 ? 1 : 0; });
}

// At the end of the line the cursor brings a blank along, like a typed one.
void LineEditor::cursor_right() {
    // The blank joins the group, already emptied by press, and enters the line only when the group
    // is next put in.
    if (cursor_ < line_.size()) step([&] { ++cursor_; });
    else group_ += ' ';
}

// Lands on the start of the next word: in "ab, cd" index 0 goes to 2, then past the comma and
// blank to 4.
void LineEditor::word_right() {
    step([&] {
        while (cursor_ < line_.size() && is_word_character(line_[cursor_])) ++cursor_;
        while (cursor_ < line_.size() && !is_word_character(line_[cursor_])) ++cursor_;
    });
}

void LineEditor::word_left() {
    step([&] {
        while (cursor_ > 0 && !is_word_character(line_[cursor_ - 1])) --cursor_;
        while (cursor_ > 0 && is_word_character(line_[cursor_ - 1])) --cursor_;
    });
}

void LineEditor::go_to_start() {
    step([&] { cursor_ = 0; });
}

void LineEditor::go_to_end() {
    step([&] { cursor_ = line_.size(); });
}

void LineEditor::erase_to_end() {
    // erase throws when its index exceeds the length, so this relies on the cursor never passing
    // the end.
    step([&] { line_.erase(cursor_); });
}

void LineEditor::erase_entry() {
    step([&] {
        line_.clear();
        cursor_ = 0;
    });
}

// At index 0 Backspace takes the character under the cursor instead.
void LineEditor::backspace() {
    if (cursor_ == 0) return delete_char();
    step([&] { line_.erase(--cursor_, 1); });
}

void LineEditor::delete_char() {
    step([&] {
        if (cursor_ < line_.size()) line_.erase(cursor_, 1);
    });
}

// Tab stops count from the first character of the line.
void LineEditor::tab() {
    // On a tab stop the remainder is 0, which gives a full tab_width of blanks; outside insert
    // mode they overwrite existing text.
    put_chars(std::string(tab_width - cursor_ % tab_width, ' '));
}

void LineEditor::insert_toggle() { insert_ = !insert_; }
void LineEditor::label_row_toggle() { events_.label_row_toggle(); }
void LineEditor::unassigned() { events_.bell(); }

}  // namespace quentora
