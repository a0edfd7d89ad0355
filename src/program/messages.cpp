/*
 * Finds the words for a failure number by searching a constant table from the front, with one
 * common text for numbers that have no row.
 */
#include "program/messages.h"

#include <algorithm>
#include <array>

namespace quentora {

namespace {

struct FailureText {
    std::uint8_t failure;
    std::string_view words;
};

// The size has to follow the rows: too small does not compile, and too large adds rows with number
// 0 and empty words, which a lookup of 0 would then find. Row order does not matter to the search.
constexpr std::array<FailureText, 23> failure_table{{
    {5, "Illegal function call"},
    {7, "Out of memory"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

}  // namespace

std::string_view failure_words(std::uint8_t failure) {
    const auto it = std::find_if(failure_table.begin(), failure_table.end(),
                                 [failure](const FailureText& t) { return t.failure == failure; });
    // 61 gives "Disk full"; 6 has no row, so the search ends at end(), which must not be
    // dereferenced.
    return it == failure_table.end() ? unprintable_error : it->words;
}

}  // namespace quentora
