// Runner_Container: finding, unscrambling and writing the game data container.
//
// Layout from the marker at P: marker words A and B (P, P+4), K1 and K2 (P+8,
// P+12), the masked version word (P+16), creation day, debug flag, creation
// time, the settings block, the support library and one scrambled block with
// every resource section. Everything from P+20 on is covered by the body check.
#pragma once

#include <cstdint>
#include <string>

#include "core/Support_Stream.h"

constexpr int32_t kContainerVersion = 810;

// What opening the container found. On success the stream is positioned at the
// settings block (Integer version, then its compressed block).
struct RContainerHeader {
    bool debug = false;
};

enum class EContainerResult {
    Ok,
    CannotRead,    // "Error: Cannot read the game file."
    NotValid,      // "Error: Not a valid game file."
    WrongVersion,  // "Error: Wrong version number."
    Damaged,       // the body check failed
};

// The message shown for a failed opening ("" for Ok).
const char* ContainerMessage(EContainerResult r);

// Where the appended data may begin: the end of the executable image when the
// file starts with an ELF or PE image, else 0.
size_t ImageEnd(const CStream& file);

// Steps 2 to 6 of opening: `file` holds the whole file. A short read inside the
// header raises EStreamRead, which start-up reports as corrupted data.
EContainerResult OpenContainer(CStream& file, RContainerHeader& header);

// Reads the support library entry that follows the settings: its stored name and bytes.
void ReadSupportLibrary(CStream& file, std::string& name, CStream& bytes);

// Everything the packer puts into a container.
struct RContainerContent {
    bool debug = false;
    int32_t creationDay = 0;
    int32_t creationSeconds = 0;
    int32_t settingsVersion = 820;
    CStream settings;  // the settings record, stored compressed
    std::string supportLibraryName;
    CStream supportLibrary;
    CStream sections;  // the section header and all sections, stored scrambled
};

// Appends a complete container to `out` (at its current end). `rng` drives every
// random choice (mask, keys, scrambling), so the same state gives the same bytes.
void WriteContainer(CStream& out, const RContainerContent& content, uint64_t& rng);
