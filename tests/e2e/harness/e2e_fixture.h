// Every end-to-end test runs in its own fresh, empty current directory, so
// the announcement file and the redirection files of one test never meet
// another's.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class E2eTest : public testing::Test {
protected:
    void SetUp() override { make_fresh_directory(); }
    void TearDown() override;
    // What SetUp does, for a fixture whose own SetUp decides first whether
    // the test can run at all.
    void make_fresh_directory();

    // Bytes of the file (relative to the test's directory); empty when absent.
    static std::string read_file(const std::string& path);
    static void write_file(const std::string& path, const std::string& bytes);
    // The announcement file's content, or nothing when the run left none.
    // The name's case is the program's choice; there must be one file only.
    std::optional<std::string> announcement() const;

    // The test's own directory: what the test keeps beside the run (typed
    // input, traces, file system images), and `dir_`.
    std::filesystem::path root_;
    // The program's current directory, empty at the start.
    std::filesystem::path dir_;
    // File systems the test mounted; unmounted at the end, last first.
    std::vector<std::filesystem::path> mounts_;

private:
    std::filesystem::path previous_;
};

}  // namespace e2e
