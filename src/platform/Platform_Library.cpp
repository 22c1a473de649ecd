/*
 * Turns a game's library name into candidate shared-object paths that stay inside the caller's
 * folders, loads the first candidate that dlopen accepts, and binds exported functions to be
 * called through libffi. ParseLibraryName and ResolveDots reduce the name to folder components and
 * a file; FileVariants and NormalFolders supply file names and absolute folders; LibraryCandidates
 * combines them, and CLibrary::Load tries each one with OpenCandidate. A CFfiFunction holds a
 * shared_ptr to its CLibrary, so the dlopen handle stays open while any bound function exists. Its
 * call description is prepared once, in Prepare, before any Call.
 */
#include "platform/Platform_Library.h"

#include <dlfcn.h>
#include <ffi.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>

namespace platform {

namespace {

//---- Names and candidates -------------------------------------------------------

// A game's library name split into its folder components and file name.
struct RLibraryName {
    // True for a leading "/" or a drive letter; dirs holds the resolved folder components, and the
    // file part is kept apart in `file`.
    bool absolute = false;
    std::vector<std::string> dirs;
    std::string file;
};

// Splits at every "/" and keeps empty parts: "a//b/" gives "a", "", "b", "", and an empty text
// gives one empty part. Callers skip or erase the empty ones.
std::vector<std::string> SplitPath(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = std::min(text.find('/', start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // Adds a separator only when the folder lacks one, so "/" and "x" give "/x" rather than "//x".
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string JoinParts(const std::vector<std::string>& parts, std::string text) {
    for (const std::string& part : parts) text = JoinPath(text, part);
    return text;
}

// Resolves "." and ".." in a "/"-separated name into its components. ".."
// above the root stays at the root, as the system does; above the start of a
// relative name it is refused.
bool ResolveDots(const std::string& text, bool absolute, std::vector<std::string>& parts) {
    // Example: the relative "a/../../x.dll" pushes "a", pops it, then meets ".." with nothing left
    // and is refused. The absolute "/../x.dll" stays at the root and gives just "x.dll".
    for (const std::string& part : SplitPath(text)) {
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            parts.push_back(part);
        } else if (!parts.empty()) {
            parts.pop_back();
        } else if (!absolute) {
            return false;
        }
    }
    return true;
}

// Separators become "/", a drive letter stands for the root.
bool ParseLibraryName(const std::string& name, RLibraryName& out, std::string& error) {
    std::string text = name;
    // Backslashes are turned into "/" first, so the drive and dot checks below see only "/".
    std::replace(text.begin(), text.end(), '\\', '/');
    // "C:\games\x.dll" has become "C:/games/x.dll" and is cut to "/games/x.dll"; any single letter
    // followed by ":" counts as a drive.
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        text.erase(0, 2);
        out.absolute = true;
    }
    if (!text.empty() && text[0] == '/') out.absolute = true;
    if (!ResolveDots(text, out.absolute, out.dirs)) {
        error = "library name \"" + name + "\" reaches outside the game's folders";
        return false;
    }
    // A trailing separator ("dlls\") names a folder, and an embedded zero byte would be cut off by
    // c_str. The empty check comes first, so text.back() is never read on an empty text.
    if (out.dirs.empty() || text.back() == '/' || name.find('\0') != std::string::npos) {
        error = "library name \"" + name + "\" names no file";
        return false;
    }
    // The last component is the file: "dlls\x.dll" leaves dirs {"dlls"} and file "x.dll".
    out.file = out.dirs.back();
    out.dirs.pop_back();
    return true;
}

bool EndsWithDll(const std::string& file) {
    // At least one character must come before ".dll", so a bare ".dll" is treated as a name with
    // another extension and kept as given.
    if (file.size() <= 4) return false;
    std::string tail = file.substr(file.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".dll";
}

// The file names tried for the file part of a game's library name.
std::vector<std::string> FileVariants(const std::string& file) {
    // Examples: "X.DLL" gives "X.so" and "libX.so"; "libz.dll" gives only "libz.so"; "libm.so.6"
    // is kept as given; "x" gives "x.so" and "libx.so".
    std::string stem = file;
    if (EndsWithDll(file)) {
        stem.resize(file.size() - 4);
    } else if (file.find('.') != std::string::npos) {
        return {file};
    }
    if (stem.starts_with("lib")) return {stem + ".so"};
    return {stem + ".so", "lib" + stem + ".so"};
}

// Each folder absolute and without "." or "..", so that a candidate always
// names a file (and never falls into the loader's own search).
std::vector<std::string> NormalFolders(const std::vector<std::string>& folders) {
    std::vector<std::string> normal;
    for (const std::string& folder : folders) {
        std::error_code ec;
        if (folder.empty()) continue;
        // absolute() prefixes the current folder to a relative folder, and lexically_normal
        // removes "." and ".." in the text only, without looking at the file system; a folder that
        // cannot be made absolute is skipped.
        std::filesystem::path path = std::filesystem::absolute(folder, ec).lexically_normal();
        if (ec) continue;
        std::string text = path.string();
        // Drops a trailing separator that normalisation leaves, but never the one of the root "/".
        if (text.size() > 1 && text.back() == '/') text.pop_back();
        normal.push_back(text);
    }
    return normal;
}

bool IsInside(const std::vector<std::string>& dirs, const std::string& folder) {
    // Folder "/home/p" is inside when dirs begin with "home", "p"; the leading empty part from the
    // split is erased first. The root "/" gives no parts and so contains every absolute name.
    std::vector<std::string> parts = SplitPath(folder);
    std::erase(parts, std::string());
    return parts.size() <= dirs.size() && std::equal(parts.begin(), parts.end(), dirs.begin());
}

void AddCandidates(std::vector<std::string>& paths, const std::string& folder,
                   const std::vector<std::string>& files) {
    for (const std::string& file : files) paths.push_back(JoinPath(folder, file));
}

//---- Loading --------------------------------------------------------------------

std::string LoaderMessage(const std::string& fallback) {
    // dlerror reports the latest loader error once and then returns null; the fallback covers the
    // null case.
    const char* message = dlerror();
    return message ? message : fallback;
}

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Opens one candidate; null with the reason added to `reasons`.
void* OpenCandidate(const std::string& path, std::string& reasons) {
    // A bare name skips the file check and goes to dlopen's own library search. A path with "/" is
    // opened only when it is a regular file, so a missing file or a folder is reported as "not
    // found" without a loader message.
    const bool names_file = path.find('/') != std::string::npos;
    void* handle = nullptr;
    std::string reason = path + ": not found";
    if (!names_file || IsFile(path)) {
        // RTLD_NOW resolves every undefined symbol at load time, so a library with missing
        // dependencies fails here rather than at its first call; RTLD_LOCAL keeps its symbols from
        // resolving those of libraries loaded later.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) reason = LoaderMessage(path + ": cannot be loaded");
    }
    // Reasons are joined with "; " in the order the candidates were tried.
    if (!handle) reasons += (reasons.empty() ? "" : "; ") + reason;
    return handle;
}

//---- Calls ----------------------------------------------------------------------

ffi_type* FfiType(EExternalType type) {
    // Each declared type is passed as a pointer (text) or a double; there is no other kind.
    return type == EExternalType::String ? &ffi_type_pointer : &ffi_type_double;
}

std::string CopyText(ffi_arg raw) {
    // libffi returns a pointer result in an ffi_arg-sized slot; the assert guarantees the pointer
    // fits in it before the cast back.
    static_assert(sizeof(void*) <= sizeof(ffi_arg));
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(raw));
    return text ? std::string(text) : std::string();
}

class CFfiFunction final : public CExternalFunction {
  public:
    CFfiFunction(std::shared_ptr<CLibrary> library, std::string symbol, void* entry,
                 std::span<const EExternalType> arg_types, EExternalType result_type)
        : m_library(std::move(library)),
          m_symbol(std::move(symbol)),
          m_entry(reinterpret_cast<void (*)()>(entry)),
          m_args(arg_types.begin(), arg_types.end()),
          m_result(result_type) {}
    CFfiFunction(const CFfiFunction&) = delete;
    CFfiFunction& operator=(const CFfiFunction&) = delete;

    // Both conventions are the platform's C convention (see the header).
    bool Prepare(std::string& error) {
        // Fills one type per declared argument; ffi_prep_cif stores a pointer to this array, so
        // Prepare must run before Call, and Create runs it right after construction.
        for (size_t i = 0; i < m_args.size(); i++) m_ffi_args[i] = FfiType(m_args[i]);
        const ffi_status status = ffi_prep_cif(&m_cif, FFI_DEFAULT_ABI, static_cast<unsigned>(m_args.size()),
                                               FfiType(m_result), m_ffi_args.data());
        if (status != FFI_OK) error = "cannot prepare a call of " + m_symbol;
        return status == FFI_OK;
    }

    bool Call(std::span<const RExternalValue> args, RExternalValue& result) const override {
        // Reset first, so a rejected call leaves a real result of 0.
        result = RExternalValue();
        if (args.size() != m_args.size()) return false;
        // libffi takes an array of pointers to the argument values, so these arrays hold the
        // values themselves. For a string, the entry in `values` points at a char pointer, not at
        // the text.
        std::array<double, kMaxExternalArgs> reals;
        std::array<const char*, kMaxExternalArgs> texts;
        std::array<void*, kMaxExternalArgs> values;
        for (size_t i = 0; i < m_args.size(); i++) {
            reals[i] = args[i].real;
            // The pointers refer into the caller's strings, so they stay valid only for this call.
            texts[i] = args[i].text.c_str();
            values[i] = m_args[i] == EExternalType::String ? static_cast<void*>(&texts[i]) : &reals[i];
        }
        if (m_result == EExternalType::Real) {
            // A double result is written directly into result.real, which keeps kind Real from the
            // reset above.
            ffi_call(&m_cif, m_entry, &result.real, values.data());
        } else {
            ffi_arg raw = 0;
            ffi_call(&m_cif, m_entry, &raw, values.data());
            // The returned text is copied at once; the callee's buffer is never kept.
            result = RExternalValue::Text(CopyText(raw));
        }
        return true;
    }

    int ArgCount() const override { return static_cast<int>(m_args.size()); }
    EExternalType ResultType() const override { return m_result; }
    const std::string& Symbol() const override { return m_symbol; }
    const std::shared_ptr<CLibrary>& Library() const override { return m_library; }

  private:
    // Holds the library, so its handle is not closed while this function can still be called.
    std::shared_ptr<CLibrary> m_library;
    std::string m_symbol;
    void (*m_entry)();
    std::vector<EExternalType> m_args;
    EExternalType m_result;
    // m_cif points into m_ffi_args, so the object never moves (it lives on the heap).
    std::array<ffi_type*, kMaxExternalArgs> m_ffi_args{};
    // ffi_call takes a non-const description but does not change a prepared one.
    mutable ffi_cif m_cif{};
};

}  // namespace

//---- Public ---------------------------------------------------------------------

bool LibraryCandidates(const std::string& name, const RLibrarySearch& search, std::vector<std::string>& paths,
                       std::string& error) {
    paths.clear();
    RLibraryName parsed;
    if (!ParseLibraryName(name, parsed, error)) return false;
    const std::vector<std::string> files = FileVariants(parsed.file);
    // Folders are normalised once here, so every candidate built from them is an absolute path.
    const std::vector<std::string> folders = NormalFolders(search.folders);
    if (parsed.absolute) {
        for (const std::string& folder : folders) {
            if (!IsInside(parsed.dirs, folder)) continue;
            // When the name's own folder lies inside any given folder, that single path is tried
            // and the search ends there.
            AddCandidates(paths, JoinParts(parsed.dirs, "/"), files);
            return true;
        }
        parsed.dirs.clear();  // a folder of the game's own system: only the file name counts
    }
    for (const std::string& folder : folders) AddCandidates(paths, JoinParts(parsed.dirs, folder), files);
    // Only a bare name reaches the system path, and only after every folder. For example, "x.dll"
    // with folders {"/g"} gives "/g/x.so", "/g/libx.so", "x.so", "libx.so".
    if (parsed.dirs.empty() && search.system_path) paths.insert(paths.end(), files.begin(), files.end());
    return true;
}

CLibrary::CLibrary(std::string name, std::string path, void* handle)
    : m_name(std::move(name)), m_path(std::move(path)), m_handle(handle) {}

// Runs when the last shared_ptr goes; handles come only from a successful dlopen in Load.
CLibrary::~CLibrary() {
    dlclose(m_handle);
}

std::shared_ptr<CLibrary> CLibrary::Load(const std::string& name, const RLibrarySearch& search,
                                         std::string& error) {
    std::vector<std::string> paths;
    if (!LibraryCandidates(name, search, paths, error)) return nullptr;
    std::string reasons;
    for (const std::string& path : paths) {
        if (void* handle = OpenCandidate(path, reasons)) {
            // Built with new because the constructor is private, which std::make_shared cannot
            // reach.
            return std::shared_ptr<CLibrary>(new CLibrary(name, path, handle));
        }
    }
    // An empty candidate list, for instance no folders and no system path, is reported as "nowhere
    // to look".
    error = "cannot load library \"" + name + "\": " + (reasons.empty() ? "nowhere to look" : reasons);
    return nullptr;
}

void* CLibrary::FindSymbol(const std::string& symbol, std::string& error) const {
    // c_str would cut a name at an embedded zero and look up a different symbol, so such names are
    // refused.
    if (symbol.empty() || symbol.find('\0') != std::string::npos) {
        error = "invalid function name \"" + symbol + "\"";
        return nullptr;
    }
    // Clears any stale loader error, so the message read after dlsym belongs to this lookup; a
    // symbol whose address is null is treated as missing.
    dlerror();
    void* address = dlsym(m_handle, symbol.c_str());
    if (!address) error = LoaderMessage(symbol + ": null address in " + m_path);
    return address;
}

std::unique_ptr<CExternalFunction> CExternalFunction::Create(std::shared_ptr<CLibrary> library,
                                                             const std::string& symbol,
                                                             ECallConvention /*convention*/,
                                                             std::span<const EExternalType> arg_types,
                                                             EExternalType result_type, std::string& error) {
    if (!library) {
        error = "no library";
        return nullptr;
    }
    // The limit matters because CFfiFunction and Call use fixed arrays of kMaxExternalArgs
    // entries.
    if (arg_types.size() > static_cast<size_t>(kMaxExternalArgs)) {
        error = "external functions take at most " + std::to_string(kMaxExternalArgs) + " arguments";
        return nullptr;
    }
    void* entry = library->FindSymbol(symbol, error);
    if (!entry) return nullptr;
    // make_unique puts the function on the heap, so it never moves once Prepare has stored
    // pointers into it.
    auto function = std::make_unique<CFfiFunction>(std::move(library), symbol, entry, arg_types, result_type);
    if (!function->Prepare(error)) return nullptr;
    return function;
}

}  // namespace platform
