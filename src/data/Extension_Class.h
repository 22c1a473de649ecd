// Extension_Class: the extension package records (CExtensionPackage,
// CExtensionFile, CExtensionFunction, CExtensionConstant).
//
// Extension_Class.cpp holds the stored records, the contents block (written
// below the temporary folder while loading), CreateScripts and the lookups.
// Binding the functions and running them is script/Extension_Main's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CStream;

class CExtensionFunction {
  public:
    static constexpr int kVersion = 700;

    std::string s_name;
    std::string s_extname;
    int32_t s_kind = 0;  // 12 cdecl, else stdcall
    int32_t s_id = 0;
    int32_t s_argcount = -1;
    std::array<int32_t, 17> s_argtype;
    int32_t s_returntype = 2;  // 1 string, 2 real
    std::string s_script;      // source of a script-file function

    CExtensionFunction() { s_argtype.fill(2); }
    void Clear() { *this = CExtensionFunction(); }
    bool LoadFromExeStream(CStream& s);
    void SaveToExeStream(CStream& s) const;
    bool operator==(const CExtensionFunction&) const = default;
};

class CExtensionConstant {
  public:
    static constexpr int kVersion = 700;

    std::string s_name;
    std::string s_value;

    void Clear() { *this = CExtensionConstant(); }
    bool LoadFromExeStream(CStream& s);
    void SaveToExeStream(CStream& s) const;
    bool operator==(const CExtensionConstant&) const = default;
};

class CExtensionFile {
  public:
    static constexpr int kVersion = 700;

    std::string s_filename;
    int32_t s_kind = 4;  // 1 library, 2 script file, 3 no contents, 4 other file
    std::string s_init;
    std::string s_final;
    std::vector<CExtensionFunction> s_functions;
    std::vector<CExtensionConstant> s_constants;
    std::vector<uint8_t> s_contents;  // the file's bytes (none for kind 3)

    int s_cfunctions() const { return int(s_functions.size()); }
    int s_cconstants() const { return int(s_constants.size()); }

    void Clear() { *this = CExtensionFile(); }
    bool LoadFromExeStream(CStream& s);
    void SaveToExeStream(CStream& s) const;
    // Gives every function of a script file (kind 2) the body of the #define
    // section its external name names; other kinds only empty s_script.
    void CreateScripts(const std::vector<uint8_t>& contents);
    // The first function with exactly that name (case counts), or with that id; null when none.
    const CExtensionFunction* FunctionFindName(std::string_view name) const;
    const CExtensionFunction* FunctionFindId(int32_t id) const;
    bool operator==(const CExtensionFile&) const = default;
};

class CExtensionPackage {
  public:
    static constexpr int kVersion = 700;

    std::string s_name;
    std::string s_folder;
    std::vector<CExtensionFile> s_includes;

    int s_cincludes() const { return int(s_includes.size()); }
    // The files asked in order: the first match.
    const CExtensionFunction* FunctionFindName(std::string_view name) const;
    const CExtensionFunction* FunctionFindId(int32_t id) const;

    void Clear() { *this = CExtensionPackage(); }
    // Reads the record and its contents block; files of kinds 1 and 4 are written
    // to TempFolder()/s_folder, script files go to CreateScripts.
    bool LoadFromExeStream(CStream& s);
    // `seed` is the substitution seed of the contents block.
    void SaveToExeStream(CStream& s, int32_t seed) const;
    bool operator==(const CExtensionPackage&) const = default;

  private:
    bool ReadContents(CStream& block);
};
