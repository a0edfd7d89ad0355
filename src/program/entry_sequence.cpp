#include "program/entry_sequence.h"

#include <array>
#include <string>
#include <string_view>

#include "files/announcement_file.h"
#include "console/line_entry.h"
#include "console/screen.h"
#include "program/program_end.h"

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
class Places {
public:
    explicit Places(Program& p) : p_(p) {}
    Program& operator()() {
        p_.process.step_place = next_;
        next_ += 0x0E;
        return p_;
    }

private:
    Program& p_;
    std::uint16_t next_ = 0x0031;
};

}  // namespace

void run_entry_sequence(Program& p) {
    Places at(p);
    clear_screen(at());
    locate_cursor(at(), 2, 2);
    set_colors(at(), {light_cyan});
    print_line(at(), title);
    print_line(at(), "");
    set_colors(at(), {yellow});
    print_line(at(), instruction);
    set_colors(at(), {light_green});
    print_line(at(), "");
    print_line(at(), ruler);

    std::array<std::string, 10> lines;
    for (std::size_t k = 0; k < lines.size(); ++k) input_line(at(), prompts[k], lines[k], 0, 1);
    print_line(at(), "");

    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 2;
    open_for_output(at(), announcement_name, announcement_channel, no_record_length,
                    ChannelMode::output);
    reserve_for_output(at(), announcement_channel, size);
    for (const std::string& line : lines) {
        select_channel(at(), announcement_channel);
        print_line(at(), line);
    }
    close_channels(at(), {announcement_channel});
    end_program(p);
}

}  // namespace quentora
