/*
 * Checks failure_words by feeding it a failure number as a byte: one table pins the exact text for
 * 23 numbers, and a second list takes numbers outside that table, which must share one fallback
 * text.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "common/failure.h"

namespace quentora {
namespace {

struct Words {
    // Kept as int so that a failing check prints a number; a std::uint8_t would be streamed as a
    // character.
    int failure;
    std::string_view words;
};

constexpr Words every_failure[] = {
    {5, "Illegal function call"},  {7, "Out of memory"},          {14, "Out of string space"},
    {24, "Device timeout"},        {25, "Device fault"},           {27, "Out of paper"},
    {52, "Bad file name or number"}, {53, "File not found"},       {54, "Bad file mode"},
    {55, "File already open"},     {57, "Device I/O error"},       {61, "Disk full"},
    {62, "Input past end of file"}, {63, "Bad record number"},     {64, "Bad file name"},
    {67, "Too many files"},        {68, "Device unavailable"},     {70, "Permission denied"},
    {71, "Disk not ready"},        {72, "Disk-media error"},       {73, "Feature unavailable"},
    {75, "Path/File access error"}, {76, "Path not found"},
};

TEST(FailureWords, EveryFailureHasItsWords) {
    for (const Words& w : every_failure)
        EXPECT_EQ(failure_words(static_cast<std::uint8_t>(w.failure)), w.words) << w.failure;
}

TEST(FailureWords, NumbersWithoutWordsAreUnprintable) {
    // 0 and 255 are the ends of the byte range; 74 lies between two listed numbers and 77 just
    // past the last.
    for (int failure : {0, 1, 6, 26, 56, 58, 65, 69, 74, 77, 255})
        EXPECT_EQ(failure_words(static_cast<std::uint8_t>(failure)), "Unprintable error") << failure;
}

}  // namespace
}  // namespace quentora
