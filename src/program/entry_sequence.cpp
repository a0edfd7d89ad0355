// The whole program as the user meets it: the entry screen, ten lines, the file.
#include <array>
#include <string>
#include <string_view>

#include "common/characters.h"
#include "program/program.h"

namespace quentora {

namespace {

constexpr std::string_view title = "Marquelle text editor.....";
constexpr std::string_view instruction = "Enter up to 10 lines for your Marquelle text announcement.";
constexpr std::string_view ruler =
    "   ---------1---------2---------3---------4---------5---------6---------7";
constexpr std::array<std::string_view, 10> prompts = {" 1:", " 2:", " 3:", " 4:", " 5:",
                                                      " 6:", " 7:", " 8:", " 9:", "10:"};
constexpr std::string_view announcement_name = "mql.txt";
constexpr int announcement_channel = 1;

constexpr int light_green = 10;
constexpr int light_cyan = 11;
constexpr int yellow = 14;

// Each call of the sequence has a place of its own, growing along it; a
// failure report names the place of the call that failed.
class StepPlaces {
public:
    explicit StepPlaces(Program& p) : p_(p) {}
    // Notes the place of the step about to be called; gives the program
    // to call it on.
    Program& next() {
        p_.process.step_place = next_;
        next_ += 0x0E;
        return p_;
    }

private:
    Program& p_;
    std::uint16_t next_ = 0x0031;
};

// print_line goes to the selected channel, or to the screen.
void print_line(Program& p, std::string_view text) {
    if (p.files.channels.selected != 0)
        print_line_to_channel(p.files, text);
    else
        print_line(p.console, text);
}

// Each record is the line's bytes and CR LF.
std::size_t announcement_size(const std::array<std::string, 10>& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size() + line_end.size();
    return size;
}

}  // namespace

void run_entry_sequence(Program& p) {
    StepPlaces steps(p);
    clear_screen(steps.next().console);
    locate_cursor(steps.next().console, 2, 2);
    set_colors(steps.next().console, {light_cyan});
    print_line(steps.next(), title);
    print_line(steps.next(), "");
    set_colors(steps.next().console, {yellow});
    print_line(steps.next(), instruction);
    set_colors(steps.next().console, {light_green});
    print_line(steps.next(), "");
    print_line(steps.next(), ruler);

    std::array<std::string, 10> lines;
    for (std::size_t k = 0; k < lines.size(); ++k)
        input_line(steps.next().console, prompts[k], lines[k], line_as_typed, line_end_flag);
    print_line(steps.next(), "");

    open_for_output(steps.next().files, announcement_name, announcement_channel);
    reserve_for_output(steps.next().files, announcement_channel, announcement_size(lines));
    for (const std::string& line : lines) {
        select_channel(steps.next().files, announcement_channel);
        print_line(steps.next(), line);
    }
    close_channels(steps.next().files, {announcement_channel});
}

}  // namespace quentora
