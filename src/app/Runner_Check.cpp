// Runner_Check: compiling a maker's code without a game (see the header).
#include "app/Runner_Check.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "data/Script_Class.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"

namespace {

// Reads check requests line by line and compiles each code block without a game. "script" lines
// register a script name; "function" lines append to the name list kept here, so FindExtension
// resolves an extension by its position in that list. A "code" line ends in a file name and a byte
// count, and that many raw bytes follow it in the stream. Errors print as FILE:LINE:COLUMN:
// message. The result is 0 when every block compiles, 1 when any fails and 2 on a bad request.
std::vector<std::string>& ExtensionNames() {
    static std::vector<std::string> names;
    return names;
}

// The id is the index of the first match, so a name listed twice keeps its first id.
bool FindExtension(std::string_view name, int32_t& k) {
    const auto& names = ExtensionNames();
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return false;
    k = int32_t(it - names.begin());
    return true;
}

// No argument count is ever rejected for an extension function.
int32_t AnyArgCount(int32_t) {
    return ARGS_ANY;
}

// One code block: the text compiled as a program; its error placed in FILE.
bool CheckBlock(const std::string& file, std::string text, std::ostream& out) {
    CCode code(std::move(text), false);
    // Clearing first keeps an earlier error from being reported against this block.
    ClearCodeError();
    if (code.Compile()) return true;
    const RCodeErrorPlace& at = CodeErrorPlace();
    // A line or column below 1, such as 0, is printed as 1.
    out << file << ":" << std::max(at.line, 1) << ":" << std::max(at.column, 1) << ": " << at.message << "\n";
    ClearCodeError();
    return false;
}

}  // namespace

int CheckCode(std::istream& in, std::ostream& out) {
    ExtensionHooks().find = FindExtension;
    ExtensionHooks().argCount = AnyArgCount;
    constexpr size_t kMaxBlock = size_t(1) << 28;  // no allocation on a size a request claims beyond this
    bool clean = true;
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        const std::string kind = line.substr(0, tab),
                          rest = tab == std::string::npos ? "" : line.substr(tab + 1);
        if (kind == "script" && !rest.empty()) {
            AddScript(rest, "");
        } else if (kind == "function" && !rest.empty()) {
            ExtensionNames().push_back(rest);
        } else if (kind == "code") {
            // The size follows the last tab, so a file name may itself hold tabs:
            // "code\ta.gml\t12" reads the 12 bytes after that line.
            const size_t sep = rest.rfind('\t');
            size_t size = 0;
            try {
                // A missing or non-numeric size takes the too-long path and ends with 2.
                size = sep == std::string::npos ? kMaxBlock + 1 : std::stoul(rest.substr(sep + 1));
            } catch (const std::exception&) {
                size = kMaxBlock + 1;
            }
            std::string text(std::min(size, kMaxBlock), '\0');
            if (size > kMaxBlock || !in.read(text.data(), std::streamsize(size))) {
                out << "zandor-run: --check-code: a code block is cut short or too long\n";
                return 2;
            }
            // The block is checked before the && clean, so every block is still compiled after one
            // fails.
            clean = CheckBlock(rest.substr(0, sep), std::move(text), out) && clean;
        } else if (!line.empty()) {
            out << "zandor-run: --check-code: unknown request line\n";
            return 2;
        }
    }
    return clean ? 0 : 1;
}
