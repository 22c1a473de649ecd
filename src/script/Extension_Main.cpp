/*
 * Runs extension packages at game time from one module-wide record: a pointer to the loader's
 * package list, the largest declared function id, and a binding per id. PreparePackages resets
 * that record, stores the pointer, installs the lookup hooks and defines the constants. It then
 * binds each function: library files get a row in the external-call table, and script files get a
 * compiled CCode. CallExtensionFunction sends each call to one of the two, and InitPackages and
 * FinalPackages reach the named functions through that same call.
 */
#include "script/Extension_Main.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

#include "core/Function_Secure.h"
#include "core/Support_Trace.h"  // TempFolder
#include "data/DataNew_Class.h"
#include "data/Extension_Class.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Constant_Main.h"
#include "script/Support_DLL.h"
#include "world/Instance_Class.h"

namespace {
constexpr const char* kSecureText = "In secure mode you cannot use extension packages.";

// What an extension function id is bound to. Ids without an entry (up to the
// largest declared one) count as unbound library functions.
struct RBinding {
    int32_t external = -1;  // row of the external-call table
    bool script = false;
    std::unique_ptr<CCode> code;
};

struct RPackages {
    std::vector<CExtensionPackage>* packages = nullptr;
    int32_t largest = 0;
    // Keyed by id rather than indexed: stored ids may be anything up to 2^31.
    std::unordered_map<int32_t, RBinding> bindings;
};

// A function-local static, so the record exists on first use; ClearPackages empties it by
// assigning a fresh RPackages.
RPackages& State() {
    static RPackages s;
    return s;
}

// Before preparing, or after ClearPackages, the lookups below walk this empty list and find
// nothing.
const std::vector<CExtensionPackage>& Packages() {
    static const std::vector<CExtensionPackage> none;
    return State().packages ? *State().packages : none;
}

bool DefinePackageConstants(const std::vector<CExtensionPackage>& packages) {
    for (const CExtensionPackage& package : packages)
        for (const CExtensionFile& file : package.s_includes)
            for (const CExtensionConstant& constant : file.s_constants)
                if (!DefineUserConstant(constant.s_name, constant.s_value)) return false;
    return true;
}

// Starts at 0, so negative ids never raise it; with no functions at all, only id 0 passes
// CallExtensionFunction's range check.
int32_t LargestId(const std::vector<CExtensionPackage>& packages) {
    int32_t largest = 0;
    for (const CExtensionPackage& package : packages)
        for (const CExtensionFile& file : package.s_includes)
            for (const CExtensionFunction& f : file.s_functions) largest = std::max(largest, f.s_id);
    return largest;
}

// The folder the loader wrote the package's files into.
std::string PackageFolder(const CExtensionPackage& package) {
    // When the stored folder is not accepted as a safe relative path, the temp folder itself is
    // used.
    const auto folder = SafeRelativePath(package.s_folder);
    return folder ? TempFolder() + "/" + *folder : TempFolder();
}

void BindLibraryFunction(const std::string& folder, const CExtensionFile& file, const CExtensionFunction& f) {
    std::array<int32_t, 17> types;
    // All 17 slots get a type whatever s_argcount says: string for a stored 1, real otherwise; the
    // return type follows the same rule, and kind 12 picks cdecl over stdcall.
    for (size_t i = 0; i < types.size(); ++i) types[i] = f.s_argtype[i] == 1 ? TY_STRING : TY_REAL;
    RBinding& binding = State().bindings[f.s_id];
    binding.external =
        DefineExternalInFolder(folder, file.s_filename, f.s_extname, f.s_kind == 12 ? DLL_CDECL : DLL_STDCALL,
                               f.s_returntype == 1 ? TY_STRING : TY_REAL, types.data(), f.s_argcount);
    binding.script = false;
}

bool CompileScriptFunction(const CExtensionPackage& package, CExtensionFunction& f) {
    // The code is dropped first, so an empty script or a failed compile leaves the entry without
    // code.
    RBinding& binding = State().bindings[f.s_id];
    binding.code.reset();
    if (f.s_script.empty()) return true;
    auto code = std::make_unique<CCode>(std::move(f.s_script), false);
    f.s_script.clear();
    // The first failed compile stops BindFunctions, so later functions of every package stay
    // unbound.
    if (!code->Compile()) {
        ReportError("COMPILATION ERROR in extension package " + package.s_name + "\r" + CodeErrorText(),
                    true);
        return false;
    }
    binding.code = std::move(code);
    binding.script = true;
    return true;
}

bool BindFunctions(std::vector<CExtensionPackage>& packages) {
    for (CExtensionPackage& package : packages) {
        const std::string folder = PackageFolder(package);
        for (CExtensionFile& file : package.s_includes) {
            for (CExtensionFunction& f : file.s_functions) {
                if (f.s_id < 0) continue;  // no id a call can reach
                // Files of other kinds create no entry, so calls to their ids reach CallExternal
                // with row -1.
                if (file.s_kind == 1) BindLibraryFunction(folder, file, f);
                if (file.s_kind == 2 && !CompileScriptFunction(package, f)) return false;
            }
        }
    }
    return true;
}

void InstallHooks() {
    RExtensionHooks& hooks = ExtensionHooks();
    hooks.find = FindExtensionFunction;
    hooks.argCount = ExtensionArgCount;
    hooks.call = CallExtensionFunction;
}

// The initialization or finalization of every file in order (`which` picks the name).
bool RunPackageFunctions(std::string CExtensionFile::*which, const char* missing) {
    for (const CExtensionPackage& package : Packages()) {
        for (const CExtensionFile& file : package.s_includes) {
            const std::string& name = file.*which;
            if (name.empty()) continue;
            // Secure mode is tested only when a file names a function, so packages without such
            // functions still pass here.
            if (FileSecureMode()) {
                ReportError(kSecureText, true);
                return false;
            }
            const CExtensionFunction* f = file.FunctionFindName(name);
            if (!f) {
                ReportError(missing + name, true);
                return false;
            }
            // A throwaway instance stands in as both self and other, and no arguments are passed.
            CInstance temp(0, 0, 0, 0);
            RValue result;
            // Cleared first so the reported text comes from this call alone.
            ClearCodeError();
            if (!CallExtensionFunction(f->s_id, &temp, &temp, result, nullptr, 0)) {
                ReportError(CodeErrorText(), true);
                return false;
            }
        }
    }
    return true;
}
}  // namespace

bool PreparePackages(std::vector<CExtensionPackage>& packages) {
    // The pointer and hooks are set before constants and binding, so any lookup made while
    // compiling scripts sees these packages.
    ClearPackages();
    State().packages = &packages;
    InstallHooks();
    if (!DefinePackageConstants(packages)) return false;
    // If a constant fails, largest keeps 0 from ClearPackages while the pointer and hooks stay
    // installed.
    State().largest = LargestId(packages);
    return BindFunctions(packages);
}

bool InitPackages() {
    return RunPackageFunctions(&CExtensionFile::s_init, "Could not locate initialization function ");
}

bool FinalPackages() {
    return RunPackageFunctions(&CExtensionFile::s_final, "Could not locate finalization function ");
}

void ClearPackages() {
    State() = RPackages();
    ExtensionHooks() = RExtensionHooks();
}

bool FindExtensionFunction(std::string_view name, int32_t& id) {
    for (const CExtensionPackage& package : Packages()) {
        if (const CExtensionFunction* f = package.FunctionFindName(name)) {
            id = f->s_id;
            return true;
        }
    }
    return false;
}

int32_t ExtensionArgCount(int32_t id) {
    // Records that some function with the id declared a negative count. For example, counts -1
    // then 2 for the same id give 2, while -1 alone gives ARGS_ANY.
    bool known = false;
    for (const CExtensionPackage& package : Packages()) {
        const CExtensionFunction* f = package.FunctionFindId(id);
        if (!f) continue;
        if (f->s_argcount >= 0) return f->s_argcount;
        known = true;
    }
    return known ? ARGS_ANY : ARGS_UNKNOWN;
}

const std::string& ExtensionFunctionName(int32_t id) {
    static const std::string none;
    for (const CExtensionPackage& package : Packages())
        if (const CExtensionFunction* f = package.FunctionFindId(id)) return f->s_name;
    return none;
}

bool CallExtensionFunction(int32_t id, CInstance* self, CInstance* other, RValue& result, const RValue* args,
                           int count) {
    RPackages& s = State();
    // This test runs before the secure-mode test, so out-of-range ids give false without any error
    // text.
    if (!s.packages || id < 0 || id > s.largest) return false;
    if (FileSecureMode()) {
        SetCodeErrorText(kSecureText);
        return false;
    }
    auto it = s.bindings.find(id);
    // A missing entry or a library binding always counts as success; CallExternal gets row -1 when
    // there is no entry.
    if (it == s.bindings.end() || !it->second.script) {
        CallExternal(it == s.bindings.end() ? -1 : it->second.external, count, args, result);
        return true;
    }
    // A script binding without code gives false and sets no error text.
    if (!it->second.code) return false;
    const std::string& name = ExtensionFunctionName(id);
    if (RunCodeAsFunction(it->second.code.get(), name, self, other, result, args, count)) return true;
    SetCodeErrorText("In extension function " + name + ":\r" + CodeErrorText());
    return false;
}
