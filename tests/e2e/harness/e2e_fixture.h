// Every end-to-end test runs in its own fresh, empty current directory, so
// the announcement file and the redirection files of one test never meet
// another's.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace e2e {

class E2eTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Bytes of the file (relative to the test's directory); empty when absent.
    static std::string read_file(const std::string& path);
    static void write_file(const std::string& path, const std::string& bytes);
    // The announcement file's content, or nothing when the run left none.
    // The name's case is the program's choice; there must be one file only.
    std::optional<std::string> announcement() const;

    std::filesystem::path dir_;

private:
    std::filesystem::path previous_;
};

}  // namespace e2e
