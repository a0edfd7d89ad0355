/*
 * Checks a file name part by part, shortens each part to a base of eight and an extension of
 * three, and puts the current directory in front. checked_name works on the text alone;
 * resolve_name asks the host for the drive and directory first, so their failures win over a bad
 * name.
 */
#include "files/file_names.h"

#include "files/file_failures.h"

namespace quentora {

namespace {

constexpr std::string_view forbidden_characters = "*?\"+,:;<=>[]|";
constexpr std::size_t base_length = 8;
constexpr std::size_t extension_length = 3;

// Without the cast, bytes from 0x80 up would be negative where char is signed, and be refused as
// control characters.
bool allowed(char ch) {
    return static_cast<unsigned char>(ch) >= 0x20 &&
           forbidden_characters.find(ch) == std::string_view::npos;
}

std::optional<std::string> checked_part(std::string_view part) {
    if (part.empty()) return std::nullopt;
    // The loop below would refuse ".." for its second dot.
    if (part == "." || part == "..") return std::string(part);
    std::string base;
    std::string extension;
    bool dotted = false;
    for (char ch : part) {
        if (!allowed(ch)) return std::nullopt;
        if (ch == '.') {
            if (dotted) return std::nullopt;
            dotted = true;
            continue;
        }
        // The ninth character acts as the dot: "longfilename" becomes "longfile.nam", while
        // "longfilename.txt" is refused because its real dot then counts as the second.
        if (!dotted && base.size() == base_length) dotted = true;
        if (!dotted) base += ch;
        else if (extension.size() < extension_length) extension += ch;
    }
    return dotted ? base + '.' + extension : base;
}

// `name` must not be empty, which checked_name guarantees by refusing empty parts. A leading
// separator makes the name replace the directory.
std::string joined(const std::string& directory, const std::string& name) {
    if (name.front() == path_separator) return name;
    if (!directory.empty() && directory.back() == path_separator) return directory + name;
    return directory + path_separator + name;
}

}  // namespace

std::optional<std::string> checked_name(std::string_view name) {
    std::string result;
    std::size_t start = 0;
    // Taken off first, as the empty part before it would be refused; doubled or trailing
    // separators are refused that way.
    if (!name.empty() && name.front() == path_separator) {
        result += path_separator;
        start = 1;
    }
    for (;;) {
        const std::size_t end = name.find(path_separator, start);
        const auto part = checked_part(name.substr(start, end - start));
        if (!part) return std::nullopt;
        result += *part;
        if (end == std::string_view::npos) return result;
        result += path_separator;
        start = end + 1;
    }
}

std::string resolve_name(Platform& host, std::string_view name) {
    if (const FileError e = host.check_drive(); e != FileError::none)
        fail(failure_for(FileStep::drive, e));
    const FileResult<std::string> directory = host.current_directory();
    if (!directory.ok()) fail(failure_for(FileStep::drive, directory.error));
    const std::optional<std::string> checked = checked_name(name);
    if (!checked) fail(Failure::bad_file_name);
    std::string path = joined(directory.value, *checked);
    // Measured after shortening and joining, so the directory counts too.
    if (path.size() > max_path_length) fail(Failure::bad_file_name);
    return path;
}

}  // namespace quentora
