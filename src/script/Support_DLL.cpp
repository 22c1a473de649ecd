/*
 * Keeps a process-wide table of external library functions that game code defines and then calls
 * by row index. Define checks the argument types, reuses the library of a still-loaded row with
 * the same name or loads it through a folder search, binds the export and appends a row.
 * CallExternal checks the id, the count and whether the library was freed, converts script values
 * into a reused set of external values, and turns the result back into a real or a string. Freeing
 * drops bound functions but keeps rows, so ids stay valid until FreeAllExternals empties the
 * table.
 */
#include "script/Support_DLL.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <vector>

#include "core/Support_Trace.h"
#include "platform/Platform_Library.h"
#include "script/Code_Error.h"

using platform::CExternalFunction;
using platform::CLibrary;
using platform::EExternalType;
using platform::RExternalValue;
using platform::RLibrarySearch;

static_assert(kMaxExternalArguments == platform::kMaxExternalArgs);

namespace {
struct RExternalRow {
    std::string dll_name;
    // The declared result kind, normalized to TY_REAL or TY_STRING when the row is made.
    std::unique_ptr<CExternalFunction> function;  // null once the library was freed
    int32_t argnumb = 0;
    int32_t resulttype = TY_REAL;
};

struct RExternalTable {
    std::vector<RExternalRow> rows;
    std::string gameFolder;
};

RExternalTable& Table() {
    static RExternalTable t;
    return t;
}

// Case-insensitive comparison; names of different lengths never match.
bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The library of an earlier definition with that name that is still loaded.
std::shared_ptr<CLibrary> LoadedLibrary(const std::string& dll) {
    // Only rows whose function is still bound count, so after FreeExternal the next definition
    // loads the library afresh.
    for (const RExternalRow& row : Table().rows)
        if (row.function && SameName(row.dll_name, dll)) return row.function->Library();
    return nullptr;
}

// Search order: the given folder if any, the game's folder if set, the working folder, then the
// system path.
RLibrarySearch Search(const std::string& firstFolder) {
    RLibrarySearch search;
    if (!firstFolder.empty()) search.folders.push_back(firstFolder);
    if (!Table().gameFolder.empty()) search.folders.push_back(Table().gameFolder);
    search.folders.push_back(".");
    search.system_path = true;
    return search;
}

// The types of a definition; false for a count the table cannot take.
bool ArgumentTypes(const int32_t* argtypes, int32_t argnumb, std::vector<EExternalType>& types) {
    if (argnumb < 0 || argnumb > kMaxExternalArguments) return false;
    for (int32_t i = 0; i < argnumb; ++i)
        types.push_back(argtypes[i] == TY_STRING ? EExternalType::String : EExternalType::Real);
    // The string limit only applies once some argument is a string: 16 reals pass, but 5 arguments
    // with one string give false.
    const bool strings = std::count(types.begin(), types.end(), EExternalType::String) > 0;
    return !(strings && argnumb > kMaxExternalStringArguments);
}

// `dll` names the row's library; `lookup` and `search` say how to load it.
int32_t Define(const std::string& dll, const std::string& lookup, const RLibrarySearch& search,
               const std::string& function, int32_t calltype, int32_t restype, const int32_t* argtypes,
               int32_t argnumb) {
    std::vector<EExternalType> types;
    if (!ArgumentTypes(argtypes, argnumb, types)) return -1;
    std::string error;
    // Sharing the earlier row's library means several rows can hold one loaded library.
    std::shared_ptr<CLibrary> library = LoadedLibrary(dll);
    if (!library) library = CLibrary::Load(lookup, search, error);
    if (!library) {
        Trace("LoadLibrary on DLL " + dll + " failed - error - " + error);
        return -1;
    }
    const auto convention =
        calltype == DLL_STDCALL ? platform::ECallConvention::Stdcall : platform::ECallConvention::Cdecl;
    const EExternalType result = restype == TY_STRING ? EExternalType::String : EExternalType::Real;
    auto bound = CExternalFunction::Create(library, function, convention, types, result, error);
    if (!bound) {
        Trace("GetProcAddress for " + function + " on DLL " + dll + " failed - error - " + error);
        return -1;
    }
    std::vector<RExternalRow>& rows = Table().rows;
    rows.push_back({dll, std::move(bound), argnumb, restype == TY_STRING ? TY_STRING : TY_REAL});
    return static_cast<int32_t>(rows.size() - 1);
}

// Fills `out` in place (its text keeps its buffer from call to call).
void ToExternal(const RValue& value, RExternalValue& out) {
    out.kind = value.IsString() ? EExternalType::String : EExternalType::Real;
    out.real = value.IsReal() ? value.val : 0.0;
    if (value.IsString())
        out.text = value.Text();
    else
        out.text.clear();
}

// The values of a call, made once (calls happen on the main thread only and
// never nest: a library function cannot call back into game code).
struct RCallValues {
    std::array<RExternalValue, kMaxExternalArguments> args;
    RExternalValue result;
};
RCallValues& CallValues() {
    static RCallValues v;
    return v;
}
}  // namespace

void SetExternalGameFolder(std::string folder) {
    Table().gameFolder = std::move(folder);
}

int32_t DefineExternal(const std::string& dll, const std::string& function, int32_t calltype, int32_t restype,
                       const int32_t* argtypes, int32_t argnumb) {
    // A bare name serves both as the row's library name and as the name that is looked up.
    return Define(dll, dll, Search(""), function, calltype, restype, argtypes, argnumb);
}

int32_t DefineExternalInFolder(const std::string& packageFolder, const std::string& file,
                               const std::string& function, int32_t calltype, int32_t restype,
                               const int32_t* argtypes, int32_t argnumb) {
    // The row is named by folder and file, so FreeExternal must be given that joined name; the
    // lookup uses the file alone.
    const std::string dll = packageFolder + "/" + file;
    return Define(dll, file, Search(packageFolder), function, calltype, restype, argtypes, argnumb);
}

void CallExternal(int32_t id, int argc, const RValue* args, RValue& result) {
    // Every early return below leaves this reset value, with only the recorded error text to tell
    // of the failure.
    result.Reset();
    std::vector<RExternalRow>& rows = Table().rows;
    if (id < 0 || id >= static_cast<int32_t>(rows.size())) {
        ReplaceCodeErrorText("Unable to find DLL function with id=" + std::to_string(id));
        return;
    }
    const RExternalRow& row = rows[size_t(id)];
    // Set before the remaining checks, so a string row that fails them still gives an empty
    // string.
    if (row.resulttype == TY_STRING) result.SetString("");
    if (argc != row.argnumb) {
        ReplaceCodeErrorText("Calling DLL function with wrong number of arguments.");
        return;
    }
    if (!row.function) {
        ReplaceCodeErrorText("Calling DLL function - unable to load DLL");
        return;
    }
    RCallValues& values = CallValues();
    // Only the first argc slots are filled; the count check above keeps argc within the row's
    // limit of 16.
    for (int i = 0; i < argc; ++i) ToExternal(args[i], values.args[size_t(i)]);
    RExternalValue& out = values.result;
    row.function->Call(std::span(values.args.data(), size_t(argc)), out);
    if (out.kind == EExternalType::String)
        result.SetString(out.text);
    else
        result.SetReal(out.real);
}

void FreeExternal(const std::string& dll) {
    // Drops the bound function of each matching row, and with it that row's hold on the library;
    // the rows stay, so their ids now fail with the unable-to-load text.
    for (RExternalRow& row : Table().rows)
        if (SameName(row.dll_name, dll)) row.function.reset();
}

void FreeAllExternals() {
    // Removes the rows themselves, so every id handed out before becomes unknown.
    Table().rows.clear();
}

int ExternalCount() {
    return static_cast<int>(Table().rows.size());
}
