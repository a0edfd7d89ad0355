/*
 * Gives a test an empty directory of its own as current directory, so relative names such as
 * mql.txt cannot meet another test's files, and takes it away again afterwards. The file helpers
 * work on raw bytes, which keeps CR LF pairs visible to comparisons.
 */
#include "harness/e2e_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <fstream>
#include <iterator>
#include <vector>

namespace e2e {

void E2eTest::make_fresh_directory() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "quentora-e2e-XXXXXX").string();
    // mkdtemp fills in the X's within pattern itself. On failure the assertion returns with root_
    // still empty, and TearDown then does nothing.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    dir_ = root_ / "run";
    std::filesystem::create_directory(dir_);
    std::filesystem::current_path(dir_);
}

void E2eTest::TearDown() {
    if (root_.empty()) return;  // skipped before it had a directory
    std::filesystem::current_path(previous_);
    // Newest mount first, as a later one may lie inside an earlier one, and all before remove_all
    // could descend into them.
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
        if (std::system(("umount -l '" + it->string() + "' >/dev/null 2>&1").c_str()) != 0)
            ADD_FAILURE() << "could not unmount " << *it;
    std::error_code ignored;
    // Leave the directory of a failed test for a look at what the run left.
    if (!HasFailure()) std::filesystem::remove_all(root_, ignored);
}

// A missing file reads as an empty string.
std::string E2eTest::read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void E2eTest::write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Matches the name in any mix of cases, so MQL.TXT counts too; nullopt means no such file exists,
// unlike an empty one.
std::optional<std::string> E2eTest::announcement() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        std::string name = entry.path().filename().string();
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name == "mql.txt") found.push_back(entry.path());
    }
    if (found.empty()) return std::nullopt;
    EXPECT_EQ(found.size(), 1u) << "more than one announcement file";
    return read_file(found.front().string());
}

}  // namespace e2e
