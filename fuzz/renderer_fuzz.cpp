// For any video memory contents, and any change between two frames, the
// bytes sent to the terminal hold no control function but the renderer's
// own: cursor moves, erasing the display and lines, scrolling within a
// region, SGR, cursor visibility and style, saving and restoring the cursor.
// libvterm's parser tells each function apart.
#include <vterm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/terminal/renderer.h"
#include "platform/video_memory.h"

namespace {

bool allowed_csi(const char* leader, const long args[], int argc, const char* intermed, char command) {
    const std::string lead = leader ? leader : "", mid = intermed ? intermed : "";
    if (lead == "?" && mid.empty() && argc == 1 && CSI_ARG(args[0]) == 25)
        return command == 'h' || command == 'l';
    if (!lead.empty()) return false;
    if (mid == " ") return command == 'q';
    if (!mid.empty()) return false;
    return std::strchr("HABCDGdfJKmr", command) != nullptr;
}

int on_text(const char*, std::size_t, void*) { return 1; }
int on_control(unsigned char c, void*) {
    if (c != '\r' && c != '\b' && c != '\n') std::abort();
    return 1;
}
// Only the cursor's save and restore, which giving the terminal back puts
// around the reset of the scroll margins.
int on_escape(const char* bytes, std::size_t length, void*) {
    if (length != 1 || (bytes[0] != '7' && bytes[0] != '8')) std::abort();
    return 1;
}
int on_csi(const char* leader, const long args[], int argc, const char* intermed, char command, void*) {
    if (!allowed_csi(leader, args, argc, intermed, command)) std::abort();
    return 1;
}
int on_string(const char*, std::size_t, void*) { std::abort(); }

void check(const std::string& bytes, bool utf8) {
    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, utf8);
    static const VTermParserCallbacks callbacks = {on_text, on_control, on_escape, on_csi,
                                                   on_string, on_string, nullptr};
    vterm_parser_set_callbacks(vt, &callbacks, nullptr);
    vterm_input_write(vt, bytes.data(), bytes.size());
    vterm_free(vt);
    // No C1 code point, encoded or raw, outside the escape sequences' own bytes.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (utf8 && static_cast<unsigned char>(bytes[i]) == 0xC2 &&
            static_cast<unsigned char>(bytes[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(bytes[i + 1]) <= 0x9F)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool utf8 = data[0] & 1;
    const int term_rows = 20 + (data[0] >> 1) % 8;  // sometimes smaller than the display
    quentora::VideoMemory video(80, 25);
    const bool bce = (data[0] & 0x80) == 0;  // sometimes a terminal without colour erase
    quentora::Renderer renderer(utf8, bce);
    renderer.set_terminal_size(80, term_rows);
    renderer.invalidate();
    std::string out;
    std::size_t i = 1;
    // Each frame: up to 64 cell writes (position, character, attribute) or
    // scrolls of whole rows (a position from F000h), then a render.
    while (i + 4 <= size) {
        for (int n = 0; n < 64 && i + 4 <= size; ++n, i += 4) {
            const int where = data[i] | data[i + 1] << 8;
            if (where >= 0xF000) {
                const auto top = static_cast<std::uint8_t>(data[i + 2] % 25);
                const auto bottom = static_cast<std::uint8_t>(top + data[i + 3] % (25 - top));
                video.scroll_up(quentora::Window{top, 0, bottom, 79}, 1 + (where & 3), data[i + 3]);
                continue;
            }
            const int cell = where % (80 * 25);
            video.at(cell / 80, cell % 80) = quentora::Cell{data[i + 2], data[i + 3]};
        }
        const quentora::CursorState cursor{data[i - 4] % 25, data[i - 3] % 80,
                                           static_cast<quentora::CursorStyle>(data[i - 2] % 4)};
        renderer.render(video, cursor, out);
        // As the display does once a frame is out; sometimes left out, so
        // the spans also grow over several frames.
        if (data[i - 1] & 1) video.restart_spans();
    }
    renderer.release(out);
    check(out, utf8);
    return 0;
}
