// A scratch folder as the current folder, errors collected instead of printed,
// the file tables closed and secure mode off before and after every test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class FileFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `bytes` to `name` below the scratch folder.
    void Put(const std::string& name, const std::string& bytes);
    // The whole content of `name`, "" when missing.
    std::string Get(const std::string& name);
    // The errors reported so far; clears them.
    std::vector<std::string> TakeErrors();

    std::filesystem::path dir;
    std::vector<std::string> errors;

  private:
    std::filesystem::path oldDir;
    std::string oldConfig;
    bool hadConfig = false;
};
