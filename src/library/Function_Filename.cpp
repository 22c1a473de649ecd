#include "library/Function_Filename.h"

namespace {

constexpr std::string_view kDelims = "\\/:";
constexpr std::string_view kExtDelims = ".\\/:";

bool IsPathDelim(char c) {
    return c == '\\' || c == '/';
}

// Position just after the last delimiter (0 when there is none).
size_t AfterLast(std::string_view name, std::string_view delims) {
    size_t p = name.find_last_of(delims);
    return p == std::string_view::npos ? 0 : p + 1;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string FilenameName(std::string_view name) {
    return std::string(name.substr(AfterLast(name, kDelims)));
}

std::string FilenamePath(std::string_view name) {
    return std::string(name.substr(0, AfterLast(name, kDelims)));
}

std::string FilenameDir(std::string_view name) {
    size_t end = AfterLast(name, kDelims);
    // Drop a trailing separator unless the one before it is a delimiter too,
    // so "C:\" and "/" stay roots.
    if (end > 1 && IsPathDelim(name[end - 1]) && kDelims.find(name[end - 2]) == std::string_view::npos) --end;
    return std::string(name.substr(0, end));
}

std::string FilenameDrive(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') return std::string(name.substr(0, 2));
    if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') {
        // "\\server\share": up to, not including, the separator after the share.
        size_t server = name.find('\\', 2);
        if (server == std::string_view::npos) return std::string(name);
        size_t share = name.find('\\', server + 1);
        return std::string(name.substr(0, share));
    }
    return {};
}

std::string FilenameExt(std::string_view name) {
    size_t p = name.find_last_of(kExtDelims);
    if (p == std::string_view::npos || name[p] != '.') return {};
    return std::string(name.substr(p));
}

std::string FilenameChangeExt(std::string_view name, std::string_view newExt) {
    size_t p = name.find_last_of(kExtDelims);
    if (p == std::string_view::npos || name[p] != '.') p = name.size();
    std::string out(name.substr(0, p));
    out += newExt;
    return out;
}

std::string MapGamePath(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 1);
    if (name.size() >= 2 && IsLetter(name[0]) && name[1] == ':') {
        out = "/";
        name.remove_prefix(2);
        while (!name.empty() && IsPathDelim(name.front())) name.remove_prefix(1);
    } else if (name.size() >= 2 && IsPathDelim(name[0]) && IsPathDelim(name[1])) {
        name.remove_prefix(1);  // a share prefix: one leading separator is enough here
    }
    for (char c : name) out += c == '\\' ? '/' : c;
    return out;
}
