/*
 * Tests CStream, a growable byte buffer with one read/write position. It covers typed values in
 * little-endian order, length-prefixed blocks stored plain, zlib-compressed or scrambled, hex
 * text, checksums, byte ciphers and bitmap blocks. Writes advance the position, so each test
 * rewinds with Seek(0) before reading back. A read that runs past the data throws EStreamRead,
 * while ReadBitmap and ConvertFromString report failure through their result.
 */
#include "core/Support_Stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

CStream FromBytes(std::initializer_list<uint8_t> b) {
    return CStream(std::vector<uint8_t>(b));
}

// ReadBoolean reads a 32-bit integer and is true only when it is above zero.
TEST(Stream, BooleanIsTrueOnlyForPositiveIntegers) {
    struct Case {
        int32_t stored;
        bool expected;
    } cases[] = {{1, true}, {2, true}, {255, true}, {0, false}, {-1, false}, {INT32_MIN, false}};
    for (auto c : cases) {
        CStream s;
        s.WriteInteger(c.stored);
        s.Seek(0);
        EXPECT_EQ(s.ReadBoolean(), c.expected) << c.stored;
    }
}

TEST(Stream, TypedValuesRoundTripLittleEndian) {
    CStream s;
    s.WriteInteger(-2);
    s.WriteReal(3.25);
    s.WriteString("h\xC3\xA9llo");
    s.WriteString("");
    s.WriteBoolean(true);
    // -2 is stored as FE FF FF FF, lowest byte first.
    EXPECT_EQ(s.Bytes()[0], 0xFE);
    EXPECT_EQ(s.Bytes()[3], 0xFF);
    s.Seek(0);
    EXPECT_EQ(s.ReadInteger(), -2);
    EXPECT_EQ(s.ReadReal(), 3.25);
    EXPECT_EQ(s.ReadString(), "h\xC3\xA9llo");
    EXPECT_EQ(s.ReadString(), "");
    EXPECT_TRUE(s.ReadBoolean());
    // Every written value has been consumed, so a further integer read throws.
    EXPECT_THROW(s.ReadInteger(), EStreamRead);
}

TEST(Stream, NegativeStringLengthConsumesOnlyTheLength) {
    CStream s;
    s.WriteInteger(-5);
    s.WriteInteger(42);
    s.Seek(0);
    // A negative length reads as empty and consumes only its 4 bytes, so 42 follows directly.
    EXPECT_EQ(s.ReadString(), "");
    EXPECT_EQ(s.ReadInteger(), 42);
}

TEST(Stream, ShortReadsThrow) {
    auto s = FromBytes({1, 2, 3});
    // Three bytes cannot hold a 4-byte integer.
    EXPECT_THROW(s.ReadInteger(), EStreamRead);
    CStream t;
    t.WriteInteger(100);  // string length beyond the end
    t.Seek(0);
    EXPECT_THROW(t.ReadString(), EStreamRead);
    CStream u;
    u.WriteInteger(-1);  // negative block length
    u.Seek(0);
    EXPECT_THROW(u.ReadStream(), EStreamRead);
}

TEST(Stream, EmptyBlocksContinueRightAfterTheLength) {
    CStream s;
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.WriteInteger(7);
    s.Seek(0);
    // A zero length yields an empty stream for both the plain and the compressed form, with
    // nothing consumed after it.
    EXPECT_EQ(s.ReadStream()->Size(), 0u);
    EXPECT_EQ(s.ReadStreamC()->Size(), 0u);
    EXPECT_EQ(s.ReadInteger(), 7);
}

TEST(Stream, BlocksRoundTripAndKeepTheSourcePosition) {
    CStream src;
    for (int i = 0; i < 5000; ++i) src.WriteInteger(i * 7919);
    src.Seek(12);
    CStream s;
    // Each block copies all of src regardless of its position 12, and leaves that position alone.
    s.WriteStream(src);
    s.WriteStreamC(src);
    uint64_t rng = 99;
    s.WriteStreamE(src, rng);
    EXPECT_EQ(src.Position(), 12u);
    s.Seek(0);
    EXPECT_EQ(s.ReadStream()->Bytes(), src.Bytes());
    EXPECT_EQ(s.ReadStreamC()->Bytes(), src.Bytes());
    auto e = s.ReadStreamE();
    EXPECT_EQ(e->Bytes(), src.Bytes());
    EXPECT_EQ(e->Position(), 0u);
    // The three blocks are read back exactly, leaving nothing after them.
    EXPECT_EQ(s.Remaining(), 0u);
}

TEST(Stream, CorruptCompressedBlockThrows) {
    CStream src;
    for (int i = 0; i < 100; ++i) src.WriteInteger(i);
    CStream s;
    s.WriteStreamC(src);
    s.Bytes()[s.Size() - 3] ^= 0x55;  // break the Adler-32 trailer
    s.Seek(0);
    EXPECT_THROW(s.ReadStreamC(), EStreamRead);
    CStream t = FromBytes({4, 0, 0, 0, 1, 2, 3, 4});
    // A 4-byte block whose content is not a zlib stream also throws.
    EXPECT_THROW(t.ReadStreamC(), EStreamRead);
}

// A small block of zeros can ask for far more than it holds: past the limit it
// is refused before the memory is taken; at the limit it is read.
TEST(Stream, CompressedBlockPastTheLimitThrows) {
    CStream src;
    src.WriteBytes(std::vector<uint8_t>(1 << 20).data(), 1 << 20);
    CStream s;
    s.WriteStreamC(src);
    EXPECT_LT(s.Size(), 4096u);
    s.Seek(0);
    // The limit is compared with the inflated size: one byte under it throws, and equal to it
    // passes.
    EXPECT_THROW(s.ReadStreamC((1 << 20) - 1), EStreamRead);
    s.Seek(0);
    EXPECT_EQ(s.ReadStreamC(1 << 20)->Size(), size_t(1) << 20);
}

// Scrambled block decoded from bytes built by hand from the documented layout:
// A = 1, B = 0, identity table, so only the chained byte step applies.
TEST(Stream, ScrambledBlockFromHandBuiltBytes) {
    CStream s;
    s.WriteInteger(1);
    s.WriteInteger(0);
    s.WriteInteger(12345);  // filler
    for (int i = 0; i < 256; ++i) {
        uint8_t b = uint8_t(i);
        s.WriteBytes(&b, 1);
    }
    // Plain "ABC": the swap step with T[i] = i swaps every byte with index 0
    // (i - i = 0): forward gives P = [C, A, B]; then P[1] = (A + C + 1), P[2] = (B + P[1] + 2).
    uint8_t p0 = 'C', p1 = uint8_t('A' + 'C' + 1), p2 = uint8_t('B' + p1 + 2);
    // Worked: p1 = 65 + 67 + 1 = 133 and p2 = 66 + 133 + 2 = 201, both within a byte.
    s.WriteInteger(3);
    uint8_t body[3] = {p0, p1, p2};
    s.WriteBytes(body, 3);
    s.Seek(0);
    auto out = s.ReadStreamE();
    EXPECT_EQ(std::string(out->Bytes().begin(), out->Bytes().end()), "ABC");
}

TEST(Stream, CheckSumAndHexText) {
    auto s = FromBytes({0x61, 0x62, 0x0A});
    // Each byte becomes two upper-case hex digits. The checksum is the plain byte sum, 97 + 98 +
    // 10 = 205.
    EXPECT_EQ(s.ConvertToString(), "61620A");
    EXPECT_EQ(s.CheckSum(), 0x61 + 0x62 + 0x0A);
    EXPECT_EQ(CStream().ConvertToString(), "");
    CStream t;
    // Mixed case is accepted and a trailing odd digit is dropped, so five digits give two bytes. A
    // non-hex digit makes it return false.
    ASSERT_TRUE(t.ConvertFromString("0aFF1"));
    EXPECT_EQ(t.Bytes(), (std::vector<uint8_t>{0x0A, 0xFF}));
    EXPECT_FALSE(t.ConvertFromString("0g"));
    CStream big(std::vector<uint8_t>(10000, 0xFF));
    // The sum is kept below 1000000: 10000 * 255 = 2550000 gives 550000.
    EXPECT_EQ(big.CheckSum(), (10000 * 255) % 1000000);
}

TEST(Stream, CrcHasNoFinalInversion) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    // CalcCRC equals the complement of zlib's crc32, that is, CRC-32 without its final inversion.
    // With no bytes, it leaves the start value 0xFFFFFFFF.
    EXPECT_EQ(CStream::CalcCRC(abc, 3), ~uint32_t(crc32(0, abc, 3)));
    EXPECT_EQ(CStream::CalcCRC(abc, 0), 0xFFFFFFFFu);
}

TEST(Stream, LocalRandomIsMultiplyWithCarry) {
    uint32_t z = 1, w = 2;
    // Worked: z = 36969 * (1 & 0xFFFF) + (1 >> 16) = 36969, w = 18000 * 2 + 0 = 36000, and the
    // result is (z << 16) + w.
    EXPECT_EQ(CStream::LocalRandom(z, w), (36969u << 16) + 36000u);
    EXPECT_EQ(z, 36969u);
    EXPECT_EQ(w, 36000u);
}

TEST(Stream, SubstitutionRoundTripsForEverySeedShape) {
    std::vector<uint8_t> all(512);
    for (size_t i = 0; i < all.size(); ++i) all[i] = uint8_t(i);
    // Seeds include zero, values each side of 250, negatives and both 32-bit extremes. Encrypt
    // returns 512, the buffer size, and Encrypt2 returns 110, the start 10 plus the count 100.
    for (int32_t seed : {0, 1, 249, 250, -1, -251, 123456789, INT32_MIN, INT32_MAX}) {
        CStream s(all);
        EXPECT_EQ(s.Encrypt(seed, 0, 0), 512);
        EXPECT_EQ(s.Bytes()[0], 0) << "F[0] never moves";
        s.Decrypt(seed, 0, -1);
        EXPECT_EQ(s.Bytes(), all) << seed;
        EXPECT_EQ(s.Encrypt2(seed, 10, 100), 110);
        s.Decrypt2(seed, 10, 100);
        EXPECT_EQ(s.Bytes(), all) << seed;
    }
}

TEST(Stream, BodyScramblingRoundTripsAndDetectsDamage) {
    std::mt19937 gen(5);
    for (size_t bodySize : {0u, 3u, 300u, 4097u}) {
        CStream s;
        s.WriteInteger(0x11111111);  // bytes before the base stay untouched
        s.WriteInteger(0);           // K1
        s.WriteInteger(0);           // K2
        s.WriteInteger(810);         // the word between the keys and the body is not covered
        std::vector<uint8_t> body(bodySize);
        for (auto& b : body) b = uint8_t(gen());
        s.WriteBytes(body.data(), body.size());
        CStream plain = s;
        // EncryptWad(4, -77) scrambles from base offset 4. DecryptWad(4) must restore every byte
        // from offset 16 on, past the marker, the two keys and the uncovered word.
        s.EncryptWad(4, -77);
        CStream copy = s;
        ASSERT_TRUE(s.DecryptWad(4)) << bodySize;
        EXPECT_TRUE(std::equal(plain.Bytes().begin() + 16, plain.Bytes().end(), s.Bytes().begin() + 16));
        if (bodySize > 300) {
            // One flipped bit in the body makes DecryptWad report failure.
            copy.Bytes()[copy.Size() - 100] ^= 1;
            EXPECT_FALSE(copy.DecryptWad(4));
        }
    }
}

}  // namespace

#include "core/BM32_Bitmap.h"

namespace {

TEST(Stream, BitmapBlocks) {
    TBitmap32 bmp(3, 2);
    for (int i = 0; i < 6; ++i) bmp.Pixels()[i] = 0xFF000000u | uint32_t(i * 0x102030);
    CStream s;
    // WriteBitmap(nullptr) records an absent bitmap, which ReadBitmap returns as empty.
    s.WriteBitmap(&bmp);
    s.WriteBitmap(nullptr);
    s.WriteBoolean(true);  // present, but the block is no BMP: nothing, block consumed
    CStream junk;
    junk.WriteString("not a bitmap");
    s.WriteStreamC(junk);
    s.WriteInteger(99);
    s.Seek(0);
    // ReadBitmap gives the same size and pixels back, then empty for the absent entry and for the
    // non-BMP block. The 99 after them shows each record was consumed in full.
    auto back = s.ReadBitmap();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Width(), 3);
    ASSERT_EQ(back->Height(), 2);
    EXPECT_TRUE(std::equal(bmp.Pixels(), bmp.Pixels() + 6, back->Pixels()));
    EXPECT_FALSE(s.ReadBitmap());
    EXPECT_FALSE(s.ReadBitmap());
    EXPECT_EQ(s.ReadInteger(), 99);
}

}  // namespace
