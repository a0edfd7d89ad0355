// The whole program on random redirected standard input: it must end with
// status 0 or 255 and leave either a well-formed announcement file or none.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/scripted_platform.h"
#include "program/program.h"

namespace {

// Ten records, each at most 255 bytes with neither CR nor LF inside, then CR LF.
bool well_formed(const std::string& file) {
    std::size_t records = 0, start = 0;
    while (start < file.size()) {
        const std::size_t cr = file.find('\r', start);
        if (cr == std::string::npos || cr + 1 >= file.size() || file[cr + 1] != '\n') return false;
        if (cr - start > 255 || file.find('\n', start) < cr) return false;
        ++records;
        start = cr + 2;
    }
    return records == 10;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quentora::ScriptedPlatform platform;
    platform.stdin_console = false;
    platform.stdout_console = false;
    platform.stdin_bytes.assign(reinterpret_cast<const char*>(data), size);
    const int status = quentora::run_program(platform);
    if (status != 0 && status != 255) std::abort();
    const auto file = platform.files.find(platform.cwd + "/mql.txt");
    if (file != platform.files.end() && (status != 0 || !well_formed(file->second.content)))
        std::abort();
    return 0;
}
