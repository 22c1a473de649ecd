// Function_Ini: INI files, as text (CIniFile) and as the one INI file a game
// may have open (the Ini routines).
//
// The open INI file lives in memory; every change writes the whole file back
// at once. Section and key names compare without regard to ASCII case. The
// text form: "[section]" lines, "key=value" lines (name and value trimmed),
// lines starting with ";" are comments. Comments, lines without "=" and lines
// before the first section are kept as they are, so a game's changes never
// drop what it did not touch.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CIniFile {
  public:
    void Clear() { i_sections.clear(); }
    // Replaces the contents by the parsed text (CR LF, LF or CR line ends, a UTF-8 mark skipped).
    void LoadFromText(std::string_view text);
    // The text form with CR LF line ends and an empty line after each section.
    std::string SaveToText() const;

    // The value, or nullptr when the section or the key does not exist.
    const std::string* Find(std::string_view section, std::string_view key) const;
    bool SectionExists(std::string_view section) const;
    void Write(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);
    // Names of the sections and of the keys of one section, in file order.
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;

  private:
    struct RLine {
        std::string key, value;
        bool entry = true;  // false: a comment or other line kept word for word in `key`
    };
    struct RSection {
        std::string name;
        bool header = true;  // false only for the lines before the first section
        std::vector<RLine> lines;
    };
    RSection* FindSection(std::string_view name);
    const RSection* FindSection(std::string_view name) const;

    std::vector<RSection> i_sections;
};

// -- the game's INI file ------------------------------------------------------------
// Opens (closing an open one first); a missing file gives an empty INI. When
// the folder does not exist an error is reported and no INI file is open.
void IniOpen(std::string_view name);
void IniClose();
bool IniIsOpen();
std::string IniReadString(std::string_view section, std::string_view key, std::string_view def);
double IniReadReal(std::string_view section, std::string_view key, double def);
void IniWriteString(std::string_view section, std::string_view key, std::string_view value);
void IniWriteReal(std::string_view section, std::string_view key, double x);
bool IniKeyExists(std::string_view section, std::string_view key);
bool IniSectionExists(std::string_view section);
void IniKeyDelete(std::string_view section, std::string_view key);
void IniSectionDelete(std::string_view section);

// The number in an INI text: digits, one "." or "," for the fraction, "e" or
// "E" for the exponent, each "-" negating the mantissa (after "e": the
// exponent); the first other character ends it ("x5" and " 5" give 0).
double IniParseReal(std::string_view text);
// The shortest general form with up to 15 significant digits: "0.1", "1E20", "1.5E-5".
std::string IniFormatReal(double x);
