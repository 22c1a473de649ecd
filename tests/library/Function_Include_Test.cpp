/*
 * Tests exporting and discarding files bundled into the game. These go through the three callbacks
 * installed with SetIncludedFiles: a lookup that turns a name into an index or -1, an exporter
 * that receives the index and a target path, and a discarder that receives the index. The
 * fixture's callbacks only record what reaches them, so the test can compare indexes and the
 * mapped target paths.
 */
#include <gtest/gtest.h>

#include "File_Fixture.h"
#include "core/Function_Secure.h"
#include "library/Function_Include.h"

using Errors = std::vector<std::string>;

class IncludedFiles : public FileFixture {
  protected:
    void SetUp() override {
        FileFixture::SetUp();
        // Only "music.ogg" is known, as index 0, and the exporter always reports success.
        SetIncludedFiles(RIncludedFiles{[](std::string_view n) { return n == "music.ogg" ? 0 : -1; },
                                        [this](int i, const std::string& path) {
                                            return exported.push_back(std::to_string(i) + ">" + path), true;
                                        },
                                        [this](int i) { discarded.push_back(i); }});
    }
    void TearDown() override {
        SetIncludedFiles({});
        FileFixture::TearDown();
    }
    std::vector<std::string> exported;
    std::vector<int> discarded;
};

TEST_F(IncludedFiles, ExportDiscardAndRefusals) {
    EXPECT_TRUE(ExportIncludeFile("music.ogg"));
    EXPECT_TRUE(ExportIncludeFileLocation("music.ogg", "C:\\out\\m.ogg"));
    DiscardIncludeFile("music.ogg");
    // A plain export passes the bare name as its path, while an export to a location passes the
    // mapped local path.
    EXPECT_EQ(exported, (std::vector<std::string>{"0>music.ogg", "0>/out/m.ogg"}));
    EXPECT_EQ(discarded, std::vector<int>{0});
    EXPECT_FALSE(ExportIncludeFile("nope"));
    EXPECT_FALSE(ExportIncludeFileLocation("nope", "x"));
    // Unknown names never reach the callbacks, and each of the three calls reports one error.
    DiscardIncludeFile("nope");
    SetFileSecureMode(true);
    // Secure mode refuses an export to a location even when the target is a bare name.
    EXPECT_FALSE(ExportIncludeFileLocation("music.ogg", "plain.ogg"));
    EXPECT_EQ(TakeErrors(),
              (Errors{"Trying to export non-existing file.", "Trying to export non-existing file.",
                      "Trying to discard non-existing file.",
                      "In secure mode you cannot export a file to a location."}));
    SetIncludedFiles({});  // before the loader hands its files over nothing exists
    EXPECT_FALSE(ExportIncludeFile("music.ogg"));
    EXPECT_EQ(TakeErrors(), Errors{"Trying to export non-existing file."});
}
