// Platform_Library: shared libraries that games name, and calls of their
// exported functions with real and text arguments.
//
// Games name libraries as on their own system: "name.dll", sometimes with a
// folder written with "\" or a drive letter. LibraryCandidates turns such a
// name into the files tried here, CLibrary::Load loads the first one that
// loads, and CExternalFunction binds one exported function with its argument
// and result types once, to be called many times. A function keeps its
// library loaded; the library is unloaded when its last CLibrary reference
// goes, that is when the last function bound from it is destroyed.
//
// Where a library is looked for (the caller passes the folders, in order):
// - The file part: "name.dll" (".dll" in any case) and a name without any
//   extension are tried as "name.so", then "libname.so" ("libx.dll" only as
//   "libx.so"). A name with another extension ("libm.so.6") is tried as given.
//   Case is kept: the file system is case-sensitive.
// - A bare name is tried in each folder in order, then in the system's library
//   path (the dynamic loader's own search), when the caller allows that.
// - A relative name with a folder part ("dlls\x.dll") is tried below each
//   folder in order, never in the system path. "." and ".." are resolved in the
//   text first; a name that climbs above the folder it is tried in
//   ("..\x.dll", "a\..\..\x.dll") is refused, even when such a file exists.
// - An absolute name ("C:\games\x.dll", "/home/p/game\x.dll"; a drive letter
//   stands for the root "/") is tried in its own folder only when that folder
//   lies inside one of the given folders (so a game may pass its working
//   folder + "\x.dll"); any other absolute name counts as its bare file name.
// So a game can load nothing outside the given folders and the system path.
//
// Binary interface of a call: a real is a double passed by value, a string a
// `const char*` to the argument's bytes (UTF-8) followed by a zero byte, valid
// for the duration of the call only. A real result is a returned double, a
// string result a returned `const char*` whose text is copied at once (a NULL
// pointer gives an empty text). The game's two conventions (cdecl, stdcall)
// both mean the platform's C calling convention: shared objects here have no
// other, so a library built for this system is called correctly either way.
//
// Main thread only. A fault inside a called function is outside our control.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Most arguments a bound function may take.
inline constexpr int kMaxExternalArgs = 16;

enum class EExternalType { Real, String };
enum class ECallConvention { Cdecl, Stdcall };

// An argument or result of an external call. Both payloads always exist and
// `kind` says which one counts; an argument is read by the bound function's
// declared type, so a real given for a string argument passes `text` ("").
struct RExternalValue {
    EExternalType kind = EExternalType::Real;
    double real = 0.0;
    std::string text;

    static RExternalValue Real(double value) { return {EExternalType::Real, value, {}}; }
    static RExternalValue Text(std::string value) { return {EExternalType::String, 0.0, std::move(value)}; }
};

// Where CLibrary::Load looks, besides an absolute name's own folder.
struct RLibrarySearch {
    // Searched in this order (for instance the game's folder, then an
    // extension package's folder). Relative folders count from the current folder.
    std::vector<std::string> folders;
    // Bare names are finally looked up in the system's library path.
    bool system_path = true;
};

// The files tried for `name`, in order: paths with a "/" name exactly that
// file, names without one go through the system's library path. False with
// `error` set when the name is refused (empty, no file part, climbing out
// with ".."); true with an empty list when there is nowhere to look.
bool LibraryCandidates(const std::string& name, const RLibrarySearch& search, std::vector<std::string>& paths,
                       std::string& error);

// One loaded shared library; unloaded when the last reference goes.
class CLibrary {
  public:
    // Loads the first candidate of `name` that loads (dynamic symbols bound
    // now, kept local to the library). Null with `error` naming the game's
    // name and, for each file tried, the loader's message.
    static std::shared_ptr<CLibrary> Load(const std::string& name, const RLibrarySearch& search,
                                          std::string& error);
    ~CLibrary();
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;

    // The name the game gave, and the file that was loaded (a bare name when
    // the system's library path found it).
    const std::string& Name() const { return m_name; }
    const std::string& Path() const { return m_path; }
    // The address of an exported symbol; null with the loader's message in `error`.
    void* FindSymbol(const std::string& symbol, std::string& error) const;

  private:
    CLibrary(std::string name, std::string path, void* handle);

    std::string m_name;
    std::string m_path;
    void* m_handle;
};

// One exported function with its types, prepared once for calling.
class CExternalFunction {
  public:
    virtual ~CExternalFunction() = default;
    // Binds `symbol` of `library` (the function keeps the library loaded).
    // Null with `error` set for a missing symbol or more than kMaxExternalArgs arguments.
    static std::unique_ptr<CExternalFunction> Create(std::shared_ptr<CLibrary> library,
                                                     const std::string& symbol, ECallConvention convention,
                                                     std::span<const EExternalType> arg_types,
                                                     EExternalType result_type, std::string& error);

    // Calls the function. `result` gets the declared result kind. False, with
    // nothing called and `result` real 0, when the argument count differs
    // from the declared one.
    virtual bool Call(std::span<const RExternalValue> args, RExternalValue& result) const = 0;

    virtual int ArgCount() const = 0;
    virtual EExternalType ResultType() const = 0;
    virtual const std::string& Symbol() const = 0;
    // The library the function came from; sharing it lets further functions
    // of the same library be bound without loading it again.
    virtual const std::shared_ptr<CLibrary>& Library() const = 0;
};

}  // namespace platform
