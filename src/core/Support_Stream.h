// Support_Stream: the in-memory byte stream every game-data byte passes through.
//
// Typed little-endian readers and writers, plain / compressed / scrambled blocks,
// the CRC, the seeded byte substitution, the multiply-with-carry generator and the
// hex-text conversions. A short read throws EStreamRead: it is the one exception
// of the loader, caught at the top of start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TBitmap32;

// Raised by every reader that finds fewer bytes than it needs.
class EStreamRead : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CStream {
  public:
    CStream() = default;
    explicit CStream(std::vector<uint8_t> bytes) : m_data(std::move(bytes)) {}

    // Raw access
    size_t Size() const { return m_data.size(); }
    size_t Position() const { return m_pos; }
    void Seek(size_t pos) { m_pos = pos; }
    uint8_t* Data() { return m_data.data(); }
    const uint8_t* Data() const { return m_data.data(); }
    std::vector<uint8_t>& Bytes() { return m_data; }
    const std::vector<uint8_t>& Bytes() const { return m_data; }
    size_t Remaining() const { return m_pos < m_data.size() ? m_data.size() - m_pos : 0; }
    void ReadBytes(void* dst, size_t count);  // throws EStreamRead
    void WriteBytes(const void* src, size_t count);
    bool LoadFromFile(const std::string& path);  // whole file, position 0; false on failure
    bool SaveToFile(const std::string& path) const;

    // No stored block inflates to more than this (the largest images stay well below).
    static constexpr size_t kMaxInflatedBytes = size_t(512) << 20;

    // Typed readers (throw EStreamRead on a short read)
    int32_t ReadInteger();
    double ReadReal();
    bool ReadBoolean();                     // true when the stored integer is > 0
    std::string ReadString();               // UTF-8; a length <= 0 is the empty string
    std::unique_ptr<CStream> ReadStream();  // plain block
    // zlib block; one that inflates past `limit` bytes is a corrupt stream.
    std::unique_ptr<CStream> ReadStreamC(size_t limit = kMaxInflatedBytes);
    std::unique_ptr<CStream> ReadStreamE();   // scrambled block
    std::unique_ptr<TBitmap32> ReadBitmap();  // null when absent or undecodable; consumed either way

    // Typed writers
    void WriteInteger(int32_t v);
    void WriteReal(double v);
    void WriteBoolean(bool v);
    void WriteString(std::string_view s);
    void WriteStream(const CStream& src);   // whole source from its start
    void WriteStreamC(const CStream& src);  // deflated at zlib's default level
    // Scrambled block. The table and filler come from `rng` (a 32-bit generator
    // state); the same state gives the same bytes, which makes packing reproducible.
    void WriteStreamE(const CStream& src, uint64_t& rng);
    void WriteBitmap(const TBitmap32* bmp);  // null writes "absent"

    // Whole-stream operations
    int32_t CheckSum() const;                       // sum of all bytes, mod 1,000,000 after each byte
    std::string ConvertToString() const;            // upper-case hex, two digits per byte
    bool ConvertFromString(std::string_view text);  // false when a pair is not hex

    // Seeded substitution over [position, position+count); count <= 0 means to the end.
    // Returns the position after the last byte.
    int64_t Encrypt(int32_t seed, int64_t position, int64_t count);
    int64_t Decrypt(int32_t seed, int64_t position, int64_t count);
    int64_t Encrypt2(int32_t seed, int64_t position, int64_t count);
    int64_t Decrypt2(int32_t seed, int64_t position, int64_t count);

    // Unscrambles the body that starts at `base` (K1, K2, then the body) in place.
    // Returns false when the body's CRC differs from K2.
    bool DecryptWad(size_t base);
    // The packer's side: writes K1 and K2 (the CRC of the plain body) at `base`
    // and scrambles the body that follows them. The stream must reach base + 12.
    void EncryptWad(size_t base, int32_t k1);

    static void InitFastCRC();
    static uint32_t CalcCRC(const uint8_t* buffer, int64_t size);
    static uint32_t LocalRandom(uint32_t& z, uint32_t& w);

  private:
    std::vector<uint8_t> m_data;
    size_t m_pos = 0;
};
