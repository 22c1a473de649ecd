// Support_Stream: typed access, blocks, CRC, substitution and the body scrambling.
//
// [SECTION] Raw access and files
// [SECTION] Typed readers and writers
// [SECTION] Blocks: plain, compressed, scrambled, bitmap
// [SECTION] Whole-stream operations: checksum, hex text
// [SECTION] CRC and the multiply-with-carry generator
// [SECTION] Seeded substitution
// [SECTION] Body scrambling of the game data
#include "core/Support_Stream.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/BM32_Bitmap.h"

// ---------------------------------------------------------------------------
// [SECTION] Raw access and files
// ---------------------------------------------------------------------------

void CStream::ReadBytes(void* dst, size_t count) {
    // Throws EStreamRead without copying or moving when fewer than count bytes remain.
    if (count > Remaining()) throw EStreamRead("Stream read error");
    if (count) std::memcpy(dst, m_data.data() + m_pos, count);
    m_pos += count;
}

void CStream::WriteBytes(const void* src, size_t count) {
    // Writing past the end grows the buffer; writing inside it overwrites in place.
    if (m_pos + count > m_data.size()) m_data.resize(m_pos + count);
    if (count) std::memcpy(m_data.data() + m_pos, src, count);
    m_pos += count;
}

bool CStream::LoadFromFile(const std::string& path) {
    // Only regular files: a folder opens as a stream on some systems and reports a bogus size.
    std::error_code ec;
    // The file size is read before opening, and any error returns false with the stream as it was.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !f.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return false;
    // Only on full success are the data replaced and the position reset to 0.
    m_data = std::move(bytes);
    m_pos = 0;
    return true;
}

bool CStream::SaveToFile(const std::string& path) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(m_data.data()), std::streamsize(m_data.size()));
    // The result reports whether all bytes reached the file.
    return bool(f.flush());
}

// ---------------------------------------------------------------------------
// [SECTION] Typed readers and writers (little-endian)
// ---------------------------------------------------------------------------

int32_t CStream::ReadInteger() {
    uint8_t b[4];
    ReadBytes(b, 4);
    // Little-endian: the bytes 01 00 00 80 read as 0x80000001, a negative number.
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

double CStream::ReadReal() {
    uint8_t b[8];
    ReadBytes(b, 8);
    uint64_t bits = 0;
    // Assembles the eight bytes least significant first and copies the bit pattern into the
    // double.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

bool CStream::ReadBoolean() {
    // Any positive integer is true; 0 and negatives are false.
    return ReadInteger() > 0;
}

std::string CStream::ReadString() {
    int32_t len = ReadInteger();
    // A length of zero or below gives an empty string and consumes only the four length bytes.
    if (len <= 0) return {};
    // Checked before allocating: a damaged length must not ask for gigabytes.
    if (size_t(len) > Remaining()) throw EStreamRead("Stream read error");
    std::string s(size_t(len), '\0');
    ReadBytes(s.data(), size_t(len));
    return s;
}

void CStream::WriteInteger(int32_t v) {
    uint32_t u = uint32_t(v);
    uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    WriteBytes(b, 4);
}

void CStream::WriteReal(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (8 * i));
    WriteBytes(b, 8);
}

void CStream::WriteBoolean(bool v) {
    WriteInteger(v ? 1 : 0);
}

void CStream::WriteString(std::string_view s) {
    // The 32-bit length prefix pairs with ReadString.
    WriteInteger(int32_t(s.size()));
    WriteBytes(s.data(), s.size());
}

// ---------------------------------------------------------------------------
// [SECTION] Blocks
// ---------------------------------------------------------------------------

// Reads a block length; a negative length cannot be honoured and is a corrupt stream.
static size_t ReadBlockLength(CStream& s) {
    int32_t len = s.ReadInteger();
    // Both cases are checked before any copy, so a bad length moves the position only by the four
    // length bytes already read.
    if (len < 0) throw EStreamRead("Stream read error");
    if (size_t(len) > s.Remaining()) throw EStreamRead("Stream read error");
    return size_t(len);
}

std::unique_ptr<CStream> CStream::ReadStream() {
    size_t len = ReadBlockLength(*this);
    // Copies the block into a new stream that starts at position 0, then steps past it.
    auto out = std::make_unique<CStream>(std::vector<uint8_t>(m_data.begin() + std::ptrdiff_t(m_pos),
                                                              m_data.begin() + std::ptrdiff_t(m_pos + len)));
    m_pos += len;
    return out;
}

// Inflates one complete zlib stream of at most `limit` bytes; anything else (bad
// header, bad data, bad Adler-32, trailing truncation, more output) is a corrupt
// stream.
static std::vector<uint8_t> Inflate(const uint8_t* src, size_t len, size_t limit) {
    std::vector<uint8_t> out;
    if (len == 0) return out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EStreamRead("Stream read error");
    z.next_in = const_cast<Bytef*>(src);
    z.avail_in = uInt(len);
    // The initial room is a guess. Below 1 MiB it is four times the input plus 64 bytes (1000
    // bytes give 4064), above that twice the input, and never more than limit + 1.
    out.resize(std::min(len < (1u << 20) ? len * 4 + 64 : len * 2, limit + 1));
    int rc = Z_OK;
    while (rc == Z_OK) {
        // Room is capped at limit + 1, so output past the limit shows up as total_out > limit and
        // ends the loop.
        if (z.total_out > limit) break;
        if (z.total_out == out.size()) out.resize(std::min(out.size() * 2, limit + 1));
        z.next_out = out.data() + z.total_out;
        // Each call gets at most 2^30 bytes of room, since avail_out is a 32-bit count.
        z.avail_out = uInt(std::min<size_t>(out.size() - z.total_out, 1u << 30));
        rc = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR with input left and no room only means the buffer filled, so the loop grows
        // it and continues. With no input left, it means the data stopped short.
        if (rc == Z_BUF_ERROR && z.avail_in > 0 && z.avail_out == 0) rc = Z_OK;  // just needs room
    }
    size_t produced = z.total_out;
    inflateEnd(&z);
    // Anything but a clean end of stream within the limit throws, after the zlib state is
    // released.
    if (rc != Z_STREAM_END || produced > limit) throw EStreamRead("Stream read error");
    out.resize(produced);
    return out;
}

std::unique_ptr<CStream> CStream::ReadStreamC(size_t limit) {
    size_t len = ReadBlockLength(*this);
    // The position moves past the block only after inflation succeeds.
    auto out = std::make_unique<CStream>(Inflate(m_data.data() + m_pos, len, limit));
    m_pos += len;
    return out;
}

void CStream::WriteStream(const CStream& src) {
    WriteInteger(int32_t(src.Size()));
    WriteBytes(src.Data(), src.Size());
}

void CStream::WriteStreamC(const CStream& src) {
    uLongf cap = compressBound(uLong(src.Size()));
    std::vector<uint8_t> packed(cap);
    compress2(packed.data(), &cap, src.Data(), uLong(src.Size()), Z_DEFAULT_COMPRESSION);
    // compress2 sets cap to the packed size, which is the length written.
    WriteInteger(int32_t(cap));
    WriteBytes(packed.data(), cap);
}

std::unique_ptr<CStream> CStream::ReadStreamE() {
    // Reads the layout WriteStreamE writes: counts a and b, a filler words, the 256-byte table, b
    // filler words, then the length and the scrambled body.
    int32_t a = ReadInteger();
    int32_t b = ReadInteger();
    auto skip = [this](int32_t n) {
        if (n <= 0) return;
        // Filler is skipped in 4-byte words; a count that reaches past the end throws.
        if (uint64_t(n) * 4 > Remaining()) throw EStreamRead("Stream read error");
        m_pos += size_t(n) * 4;
    };
    skip(a);
    uint8_t table[256];
    ReadBytes(table, 256);
    skip(b);
    size_t len = ReadBlockLength(*this);
    std::vector<uint8_t> m(m_data.begin() + std::ptrdiff_t(m_pos),
                           m_data.begin() + std::ptrdiff_t(m_pos + len));
    m_pos += len;

    uint8_t inv[256] = {};
    // Inverts the permutation, so that inv[table[i]] = i.
    for (int i = 0; i < 256; ++i) inv[table[i]] = uint8_t(i);
    // Undoes the chained substitution from the end backward, so m[i - 1] still holds its scrambled
    // value, just as it did when the writer used it.
    for (size_t i = len; i-- > 1;) m[i] = uint8_t(inv[m[i]] - m[i - 1] - i);
    // Replays the writer's swaps in reverse order; each swap is its own inverse.
    for (size_t i = len; i-- > 0;) {
        size_t t = table[i & 0xFF];
        size_t j = i >= t ? i - t : 0;
        std::swap(m[i], m[j]);
    }
    return std::make_unique<CStream>(std::move(m));
}

// The packer's generator: SplitMix64, so a given seed always gives the same file.
static uint32_t NextRandom(uint64_t& state) {
    // Adds the constant to the state and mixes the sum; the top 32 bits of the mixed value are
    // returned.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) >> 32);
}

static uint32_t RandomBelow(uint64_t& state, uint32_t n) {
    // Maps a 32-bit draw into 0..n-1 by taking the high half of the product.
    return uint32_t((uint64_t(NextRandom(state)) * n) >> 32);
}

void CStream::WriteStreamE(const CStream& src, uint64_t& rng) {
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
    // Shuffles the identity into a byte permutation, which is stored in the output so that the
    // reader can invert it.
    for (int i = 0; i < 256; ++i) std::swap(table[i], table[RandomBelow(rng, 255)]);
    // Filler counts of 100..599 words surround the table.
    int32_t a = int32_t(RandomBelow(rng, 500)) + 100;
    int32_t b = int32_t(RandomBelow(rng, 500)) + 100;
    WriteInteger(a);
    WriteInteger(b);
    for (int32_t i = 0; i < a; ++i) WriteInteger(int32_t(RandomBelow(rng, 268435455)));
    WriteBytes(table, 256);
    for (int32_t i = 0; i < b; ++i) WriteInteger(int32_t(RandomBelow(rng, 268435455)));

    std::vector<uint8_t> p(src.Bytes());
    size_t len = p.size();
    // Each byte swaps with the one table[i mod 256] places earlier, or with byte 0 when that would
    // go before the start; for example, i = 5 and t = 9 swap bytes 5 and 0.
    for (size_t i = 0; i < len; ++i) {
        size_t t = table[i & 0xFF];
        std::swap(p[i], p[i >= t ? i - t : 0]);
    }
    // Each byte from index 1 on is substituted through the table after adding the already
    // scrambled previous byte and its index, mod 256; byte 0 is left as it is.
    for (size_t i = 1; i < len; ++i) p[i] = table[uint8_t(p[i] + p[i - 1] + i)];
    WriteInteger(int32_t(len));
    WriteBytes(p.data(), len);
}

std::unique_ptr<TBitmap32> CStream::ReadBitmap() {
    // A false flag means no bitmap and consumes only the flag.
    if (!ReadBoolean()) return nullptr;
    auto block = ReadStreamC();
    return TBitmap32::FromBMP(block->Data(), block->Size());
}

void CStream::WriteBitmap(const TBitmap32* bmp) {
    WriteBoolean(bmp != nullptr);
    if (!bmp) return;
    // The bitmap is stored as a BMP file, compressed as one block.
    CStream file(bmp->ToBMP());
    WriteStreamC(file);
}

// ---------------------------------------------------------------------------
// [SECTION] Whole-stream operations
// ---------------------------------------------------------------------------

int32_t CStream::CheckSum() const {
    int32_t sum = 0;
    // The byte sum is kept below 1000000 at each step, so the int32 never overflows.
    for (uint8_t b : m_data) sum = (sum + b) % 1000000;
    return sum;
}

std::string CStream::ConvertToString() const {
    static const char kHex[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(m_data.size() * 2);
    for (uint8_t b : m_data) {
        // Two uppercase hex digits per byte, high nibble first.
        s += kHex[b >> 4];
        s += kHex[b & 15];
    }
    return s;
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool CStream::ConvertFromString(std::string_view text) {
    m_data.clear();
    m_pos = 0;
    m_data.reserve(text.size() / 2);
    // An odd trailing character is ignored.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        // On a non-hex digit it returns false and keeps the bytes decoded before it.
        if (hi < 0 || lo < 0) return false;
        m_data.push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] CRC (reflected 0xEDB88320, no final inversion) and LocalRandom
// ---------------------------------------------------------------------------

static std::array<uint32_t, 256> g_crcTable;
static bool g_crcReady = false;

void CStream::InitFastCRC() {
    // The table is built once, on the first CRC.
    if (g_crcReady) return;
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        g_crcTable[i] = c;
    }
    g_crcReady = true;
}

uint32_t CStream::CalcCRC(const uint8_t* buffer, int64_t size) {
    InitFastCRC();
    // Starts from all ones and returns the register as it is, without the final inversion of the
    // usual CRC-32.
    uint32_t reg = 0xFFFFFFFFu;
    for (int64_t i = 0; i < size; ++i) reg = (reg >> 8) ^ g_crcTable[(reg ^ buffer[i]) & 0xFF];
    return reg;
}

uint32_t CStream::LocalRandom(uint32_t& z, uint32_t& w) {
    // Two 16-bit multiply-with-carry halves: the low 16 bits hold the state and the high 16 bits
    // the carry.
    z = 36969u * (z & 0xFFFF) + (z >> 16);
    w = 18000u * (w & 0xFFFF) + (w >> 16);
    // The result is z's low half shifted up plus w's low half.
    return (z << 16) + (w & 0xFFFF);
}

// ---------------------------------------------------------------------------
// [SECTION] Seeded substitution
// ---------------------------------------------------------------------------

struct RSubstitution {
    // F is a byte permutation and B is its inverse.
    uint8_t F[256], B[256];
};

// The tables are rebuilt from the seed on every call. The step index is taken
// modulo 254 into 0..253 even for seeds whose quotient stays negative after the
// +256 correction, so no seed can index outside the table.
static RSubstitution MakeSubstitution(int32_t seed) {
    RSubstitution t;
    // Example: seed 1000 gives a = 6 and b = 4, so step i swaps F[j] and F[j + 1] with j = (6i +
    // 4) mod 254 + 1.
    int32_t a = seed % 250 + 6;
    int32_t b = seed / 250;
    if (a < 0) a += 256;
    if (b < 0) b += 256;
    for (int i = 0; i < 256; ++i) t.F[i] = t.B[i] = uint8_t(i);
    for (int64_t i = 1; i <= 10000; ++i) {
        int64_t r = (i * a + b) % 254;
        if (r < 0) r += 254;
        int j = int(r) + 1;
        // j runs over 1..254, so F[0] is never moved and byte 0 maps to 0 both ways.
        std::swap(t.F[j], t.F[j + 1]);
    }
    // B[0] keeps its initial 0, matching F[0] = 0.
    for (int i = 1; i < 256; ++i) t.B[t.F[i]] = uint8_t(i);
    return t;
}

namespace {
enum class SubstKind { Encrypt, Decrypt, Encrypt2, Decrypt2 };
}

static int64_t Substitute(std::vector<uint8_t>& data, int32_t seed, int64_t position, int64_t count,
                          SubstKind kind) {
    RSubstitution t = MakeSubstitution(seed);
    int64_t size = int64_t(data.size());
    if (position < 0) position = 0;
    // A count of zero or below means to the end, and the range stops at the data size.
    int64_t end = count <= 0 ? size : std::min(size, position + count);
    for (int64_t p = position; p < end; ++p) {
        uint8_t x = data[size_t(p)];
        switch (kind) {
            case SubstKind::Encrypt:
                x = t.F[x];
                break;
            case SubstKind::Decrypt:
                x = t.B[x];
                break;
            case SubstKind::Encrypt2:
                // The position-dependent forms add the position before F and subtract it after B,
                // so byte p uses a shifted mapping.
                x = t.F[uint8_t(x + p)];
                break;
            case SubstKind::Decrypt2:
                x = uint8_t(t.B[x] - p);
                break;
        }
        data[size_t(p)] = x;
    }
    // Returns the end of the processed range, or the start position when that lies past it;
    // position 10 with 5 bytes of data returns 10.
    return std::max(position, end);
}

int64_t CStream::Encrypt(int32_t s, int64_t p, int64_t n) {
    return Substitute(m_data, s, p, n, SubstKind::Encrypt);
}
int64_t CStream::Decrypt(int32_t s, int64_t p, int64_t n) {
    return Substitute(m_data, s, p, n, SubstKind::Decrypt);
}
int64_t CStream::Encrypt2(int32_t s, int64_t p, int64_t n) {
    return Substitute(m_data, s, p, n, SubstKind::Encrypt2);
}
int64_t CStream::Decrypt2(int32_t s, int64_t p, int64_t n) {
    return Substitute(m_data, s, p, n, SubstKind::Decrypt2);
}

// ---------------------------------------------------------------------------
// [SECTION] Body scrambling of the game data
// ---------------------------------------------------------------------------

// Format constants shared with the packer; they only disguise the data.
static constexpr char kKeyPrefix[] = "ZXR_";
static constexpr char kKeySuffix[] = "_RXZ";

static uint32_t KeyCRC(int32_t k1) {
    // For k1 = 42 the key text has 10 characters, so the CRC covers 20 bytes.
    std::string key = std::string(kKeyPrefix) + std::to_string(k1) + kKeySuffix;
    std::vector<uint8_t> utf16;
    for (char c : key) {  // the key text is ASCII: one UTF-16 code unit per character
        utf16.push_back(uint8_t(c));
        utf16.push_back(0);
    }
    return CStream::CalcCRC(utf16.data(), int64_t(utf16.size()));
}

// XORs the body words with the generator sequence; its own inverse.
static void XorBody(std::vector<uint8_t>& data, size_t base, int32_t k1, int32_t k2) {
    // n is the body length after the 12-byte header at base.
    int64_t n = int64_t(data.size()) - int64_t(base) - 12;
    uint32_t w = KeyCRC(k1);
    uint32_t z = uint32_t(k2);
    uint8_t* body = data.data() + base + 12;
    // Starts (w & 0xFF) + 6 bytes into the body and XORs 4-byte words while i < n - 5, so the last
    // two body bytes are never changed. For example, w & 0xFF = 10 and n = 30 change the words at
    // 16, 20 and 24.
    for (int64_t i = int64_t(w & 0xFF) + 6; i < n - 5; i += 4) {
        uint32_t word;
        std::memcpy(&word, body + i, 4);
        // Both states advance once per word, so the key stream depends only on k1, k2 and the word
        // count.
        word ^= CStream::LocalRandom(z, w);
        std::memcpy(body + i, &word, 4);
    }
}

static int32_t PeekInteger(const std::vector<uint8_t>& d, size_t at) {
    return int32_t(uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
                   uint32_t(d[at + 3]) << 24);
}

bool CStream::DecryptWad(size_t base) {
    // Data with fewer than 12 bytes from base cannot hold the header and are rejected untouched.
    if (base + 12 > m_data.size()) return false;
    int32_t k1 = PeekInteger(m_data, base);
    int32_t k2 = PeekInteger(m_data, base + 4);
    // k2 both seeds the generator and, as the CRC of the plain body, checks the result.
    XorBody(m_data, base, k1, k2);
    int64_t n = int64_t(m_data.size() - base - 12);
    // The body is left XORed even when the check fails.
    return CalcCRC(m_data.data() + base + 12, n) == uint32_t(k2);
}

void CStream::EncryptWad(size_t base, int32_t k1) {
    int64_t n = int64_t(m_data.size() - base - 12);
    // The CRC is taken on the plain body before the XOR, which is what DecryptWad checks after
    // undoing it.
    int32_t k2 = int32_t(CalcCRC(m_data.data() + base + 12, n));
    size_t keep = m_pos;
    // k1 and k2 are written over the first eight header bytes through WriteInteger, and the
    // caller's position is restored afterwards.
    m_pos = base;
    WriteInteger(k1);
    WriteInteger(k2);
    m_pos = keep;
    XorBody(m_data, base, k1, k2);
}
