#include "data/Runner_Container.h"

#include <gtest/gtest.h>

namespace {

RContainerContent SampleContent() {
    RContainerContent c;
    c.debug = true;
    c.settingsVersion = 810;
    c.settings.WriteInteger(1234);
    c.supportLibraryName = "support.dll";
    c.supportLibrary.WriteString("library bytes");
    for (int i = 0; i < 1000; ++i) c.sections.WriteInteger(i);
    return c;
}

// Opens `file` and reads everything that follows the header, as start-up does.
void ExpectReadsBack(CStream& file, const RContainerContent& c) {
    RContainerHeader h;
    ASSERT_EQ(OpenContainer(file, h), EContainerResult::Ok);
    EXPECT_EQ(h.debug, c.debug);
    EXPECT_EQ(file.ReadInteger(), c.settingsVersion);
    EXPECT_EQ(file.ReadStreamC()->Bytes(), c.settings.Bytes());
    std::string name;
    CStream lib;
    ReadSupportLibrary(file, name, lib);
    EXPECT_EQ(name, c.supportLibraryName);
    EXPECT_EQ(lib.Bytes(), c.supportLibrary.Bytes());
    EXPECT_EQ(file.ReadStreamE()->Bytes(), c.sections.Bytes());
}

TEST(Container, RoundTripsAsAPlainFile) {
    auto c = SampleContent();
    CStream file;
    uint64_t rng = 7;
    WriteContainer(file, c, rng);
    ExpectReadsBack(file, c);
}

TEST(Container, SameSeedGivesSameBytes) {
    auto c = SampleContent();
    CStream a, b;
    uint64_t r1 = 42, r2 = 42;
    WriteContainer(a, c, r1);
    WriteContainer(b, c, r2);
    EXPECT_EQ(a.Bytes(), b.Bytes());
}

// Appended to a real executable image (this test program), the scan starts at
// the image end, so markers that happen to occur inside the image never count.
TEST(Container, FoundAfterAnExecutableImage) {
    CStream file;
    ASSERT_TRUE(file.LoadFromFile("/proc/self/exe"));
    const size_t imageSize = file.Size();
    EXPECT_EQ(ImageEnd(file), imageSize);
    auto c = SampleContent();
    uint64_t rng = 3;
    WriteContainer(file, c, rng);
    ExpectReadsBack(file, c);
}

TEST(Container, Failures) {
    auto c = SampleContent();
    CStream good;
    uint64_t rng = 11;
    WriteContainer(good, c, rng);
    RContainerHeader h;

    CStream noMarker(std::vector<uint8_t>(100, 0));
    EXPECT_EQ(OpenContainer(noMarker, h), EContainerResult::NotValid);

    CStream damaged = good;
    damaged.Bytes()[damaged.Size() / 2] ^= 0x40;
    EXPECT_EQ(OpenContainer(damaged, h), EContainerResult::Damaged);

    CStream wrongVersion = good;
    wrongVersion.Bytes()[16] ^= 0x01;
    EXPECT_EQ(OpenContainer(wrongVersion, h), EContainerResult::WrongVersion);

    // The marker in exactly the last 8 bytes is found (the read after it is short);
    // one byte shorter and there is no marker.
    CStream tail(std::vector<uint8_t>(good.Bytes().begin(), good.Bytes().begin() + 8));
    EXPECT_THROW(OpenContainer(tail, h), EStreamRead);
    CStream shorter(std::vector<uint8_t>(good.Bytes().begin(), good.Bytes().begin() + 7));
    EXPECT_EQ(OpenContainer(shorter, h), EContainerResult::NotValid);

    EXPECT_STREQ(ContainerMessage(EContainerResult::NotValid), "Error: Not a valid game file.");
}

}  // namespace
