/*
 * Finds the game data container, either appended after an ELF or PE image or at the file's start,
 * unmasks its version word and checks its body; WriteContainer produces the same layout. The
 * marker search starts where the image's own headers say the image ends. Each marker word hides
 * half of a 32-bit mask in the bytes the marker test ignores. Header values read from the file are
 * clamped to its size before use.
 */
#include "data/Runner_Container.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMarker = 0xF7140067u;

// Little-endian read of `bytes` bytes with no bounds check; callers keep the range inside the
// data.
uint64_t Peek(const CStream& s, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | s.Data()[at + size_t(i)];
    return v;
}

// off + len, saturated at `size` (header values may be anything).
uint64_t ClampedEnd(uint64_t off, uint64_t len, size_t size) {
    // Comparing len with size - off avoids overflowing off + len; e.g. with size 120, off 100 and
    // len 50 give 120, and off 10 and len 20 give 30.
    if (off >= size || len >= size - off) return size;
    return off + len;
}

// True when `count` bytes at `at` lie inside the file.
bool Inside(uint64_t at, uint64_t count, size_t size) {
    return at <= size && count <= size - at;
}

// End of an ELF image: the furthest of its header tables, segments and sections.
// Values that point past the file are clamped to it.
size_t ElfEnd(const CStream& f) {
    const size_t size = f.Size();
    // A 0 result makes the marker search start at the beginning of the file.
    if (size < 64 || f.Data()[5] != 1) return 0;  // little-endian only
    const bool is64 = f.Data()[4] == 2;
    auto field = [&](size_t at32, size_t at64, int width) -> uint64_t {
        // In a 64-bit image the 4-byte offset fields are 8 bytes wide; 2-byte counts and entry
        // sizes keep their width.
        return Peek(f, is64 ? at64 : at32, is64 && width == 4 ? 8 : width);
    };
    uint64_t phoff = field(0x1C, 0x20, 4), shoff = field(0x20, 0x28, 4);
    uint64_t phentsize = field(0x2A, 0x36, 2), phnum = field(0x2C, 0x38, 2);
    uint64_t shentsize = field(0x2E, 0x3A, 2), shnum = field(0x30, 0x3C, 2);
    uint64_t end =
        std::max(ClampedEnd(phoff, phnum * phentsize, size), ClampedEnd(shoff, shnum * shentsize, size));
    const uint64_t phsize = is64 ? 56 : 32, shsize = is64 ? 64 : 40;
    // Stops at the first entry whose fixed-size record would run past the file.
    for (uint64_t i = 0; i < phnum && Inside(phoff, i * phentsize + phsize, size); ++i) {
        uint64_t ph = phoff + i * phentsize;
        uint64_t off = is64 ? Peek(f, ph + 8, 8) : Peek(f, ph + 4, 4);
        uint64_t filesz = is64 ? Peek(f, ph + 32, 8) : Peek(f, ph + 16, 4);
        end = std::max(end, ClampedEnd(off, filesz, size));
    }
    for (uint64_t i = 0; i < shnum && Inside(shoff, i * shentsize + shsize, size); ++i) {
        uint64_t sh = shoff + i * shentsize;
        if (Peek(f, sh + 4, 4) == 8) continue;  // SHT_NOBITS occupies no file bytes
        uint64_t off = is64 ? Peek(f, sh + 24, 8) : Peek(f, sh + 16, 4);
        uint64_t sz = is64 ? Peek(f, sh + 32, 8) : Peek(f, sh + 20, 4);
        end = std::max(end, ClampedEnd(off, sz, size));
    }
    return size_t(end);
}

// End of a PE image: the end of the furthest section's raw data.
size_t PeEnd(const CStream& f) {
    const size_t size = f.Size();
    if (size < 0x40) return 0;
    uint64_t pe = Peek(f, 0x3C, 4);
    if (!Inside(pe, 24, size) || std::memcmp(f.Data() + pe, "PE\0\0", 4) != 0) return 0;
    uint64_t sections = Peek(f, pe + 6, 2), optSize = Peek(f, pe + 20, 2);
    // The section table follows the 4-byte signature, the 20-byte file header and the optional
    // header; each 40-byte entry holds the raw data size at +16 and its file offset at +20.
    uint64_t table = pe + 24 + optSize;
    uint64_t end = ClampedEnd(table, sections * 40, size);
    for (uint64_t i = 0; i < sections && Inside(table, i * 40 + 40, size); ++i) {
        uint64_t sec = table + i * 40;
        end = std::max(end, ClampedEnd(Peek(f, sec + 20, 4), Peek(f, sec + 16, 4), size));
    }
    return size_t(end);
}

}  // namespace

const char* ContainerMessage(EContainerResult r) {
    switch (r) {
        case EContainerResult::Ok:
            return "";
        case EContainerResult::CannotRead:
            return "Error: Cannot read the game file.";
        case EContainerResult::NotValid:
            return "Error: Not a valid game file.";
        case EContainerResult::WrongVersion:
            return "Error: Wrong version number.";
        case EContainerResult::Damaged:
            return "Failed to load the game data. File seems corrupted.";
    }
    return "";
}

size_t ImageEnd(const CStream& file) {
    if (file.Size() >= 4 && std::memcmp(file.Data(),
                                        "\x7F"
                                        "ELF",
                                        4) == 0)
        return ElfEnd(file);
    if (file.Size() >= 2 && std::memcmp(file.Data(), "MZ", 2) == 0) return PeEnd(file);
    return 0;
}

EContainerResult OpenContainer(CStream& file, RContainerHeader& header) {
    CStream::InitFastCRC();
    const size_t size = file.Size();
    size_t p = ImageEnd(file);
    // Scans one byte at a time from the image end; the first marker found is used.
    for (;; ++p) {
        if (p + 8 > size) return EContainerResult::NotValid;
        uint32_t a = uint32_t(Peek(file, p, 4)), b = uint32_t(Peek(file, p + 4, 4));
        // The two ANDed halves occupy disjoint bits, so the sum is their union.
        if ((a & 0xFF00FF00u) + (b & 0x00FF00FFu) != kMarker) continue;
        uint32_t mask = (a & 0x00FF00FFu) + (b & 0xFF00FF00u);
        if (p + 20 > size) throw EStreamRead("Stream read error");
        file.Seek(p + 16);
        // The version is unmasked and written back so the read after the body check sees the plain
        // value.
        int32_t version = file.ReadInteger() ^ int32_t(mask);
        file.Seek(p + 16);
        file.WriteInteger(version);
        break;
    }
    // The body check starts at K1 (P+8); a failure reports a damaged file.
    if (!file.DecryptWad(p + 8)) return EContainerResult::Damaged;
    file.Seek(p + 16);
    if (file.ReadInteger() != kContainerVersion) return EContainerResult::WrongVersion;
    file.ReadInteger();  // creation day
    header.debug = file.ReadBoolean();
    file.ReadInteger();  // creation time
    return EContainerResult::Ok;
}

void ReadSupportLibrary(CStream& file, std::string& name, CStream& bytes) {
    name = file.ReadString();
    // Read with ReadStreamC, the reader paired with the WriteStreamC used by WriteContainer.
    bytes = std::move(*file.ReadStreamC());
}

void WriteContainer(CStream& out, const RContainerContent& c, uint64_t& rng) {
    // A mask from the generator; the marker words carry it in the bytes the marker test ignores.
    uint64_t r = rng * 6364136223846793005ull + 1442695040888963407ull;
    rng = r;
    uint32_t mask = uint32_t(r >> 32);
    int32_t k1 = int32_t(uint32_t(r) % 1000000000u);
    uint32_t a = (kMarker & 0xFF00FF00u) | (mask & 0x00FF00FFu);
    // E.g. mask 0x11223344 puts 0x00220044 into A and 0x11003300 into B, which OpenContainer adds
    // back to 0x11223344.
    uint32_t b = (kMarker & 0x00FF00FFu) | (mask & 0xFF00FF00u);

    // The container is appended at the end whatever the current position; P is where the marker
    // lands.
    out.Seek(out.Size());
    const size_t p = out.Position();
    out.WriteInteger(int32_t(a));
    out.WriteInteger(int32_t(b));
    out.WriteInteger(0);  // K1 and K2 are filled in by EncryptWad
    out.WriteInteger(0);
    out.WriteInteger(kContainerVersion);
    out.WriteInteger(c.creationDay);
    out.WriteBoolean(c.debug);
    out.WriteInteger(c.creationSeconds);
    out.WriteInteger(c.settingsVersion);
    out.WriteStreamC(c.settings);
    out.WriteString(c.supportLibraryName);
    out.WriteStreamC(c.supportLibrary);
    out.WriteStreamE(c.sections, rng);
    out.EncryptWad(p + 8, k1);
    // The version word sits outside the checked body and is masked separately.
    out.Seek(p + 16);
    out.WriteInteger(kContainerVersion ^ int32_t(mask));
    out.Seek(out.Size());
}
