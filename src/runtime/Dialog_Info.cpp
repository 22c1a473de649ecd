// Dialog_Info
//
// [SECTION] Rich text to plain text
// [SECTION] The window and the script functions
#include "runtime/Dialog_Info.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "data/DataNew_Main.h"
#include "runtime/IO_Main.h"

namespace {
constexpr int kVkEscape = 27;
constexpr size_t kMaxInfoBytes = 16u << 20;  // a larger file is refused

void AppendLatin1(std::string& out, unsigned char c) {
    if (c < 0x80) {
        out += char(c);
    } else {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Groups whose text is not part of the document.
bool SkippedDestination(std::string_view word) {
    static const std::string_view skipped[] = {"fonttbl", "colortbl", "stylesheet", "info",     "pict",
                                               "header",  "footer",   "object",     "listtable"};
    return std::find(std::begin(skipped), std::end(skipped), word) != std::end(skipped);
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Rich text to plain text
//-----------------------------------------------------------------------------
std::string RichTextPlain(std::string_view rtf) {
    if (rtf.substr(0, 5) != "{\\rtf") return std::string(rtf);
    std::string out;
    // The depth at which skipping began (0: not skipping); depth is bounded by the input's length.
    size_t depth = 0, skipFrom = 0;
    bool groupStart = false;
    for (size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            groupStart = true;
            continue;
        }
        if (c == '}') {
            if (skipFrom && depth <= skipFrom) skipFrom = 0;
            if (depth) --depth;
            groupStart = false;
            continue;
        }
        const bool atStart = groupStart;
        groupStart = false;
        if (c == '\r' || c == '\n') continue;
        if (c != '\\') {
            if (!skipFrom) out += c;
            continue;
        }
        if (i + 1 >= rtf.size()) break;
        const char n = rtf[i + 1];
        if (n == '\\' || n == '{' || n == '}') {
            if (!skipFrom) out += n;
            ++i;
        } else if (n == '*') {
            if (atStart && !skipFrom) skipFrom = depth;
            ++i;
        } else if (n == '\'') {
            const int hi = i + 2 < rtf.size() ? HexDigit(rtf[i + 2]) : -1;
            const int lo = i + 3 < rtf.size() ? HexDigit(rtf[i + 3]) : -1;
            if (hi >= 0 && lo >= 0 && !skipFrom) AppendLatin1(out, static_cast<unsigned char>(hi * 16 + lo));
            i += 3;
        } else if (std::isalpha(static_cast<unsigned char>(n))) {
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            const std::string_view word = rtf.substr(i + 1, j - i - 1);
            if (j < rtf.size() && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j])))) ++j;
            while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j]))) ++j;
            if (j < rtf.size() && rtf[j] == ' ') ++j;
            i = j - 1;
            if (atStart && !skipFrom && SkippedDestination(word)) skipFrom = depth;
            if (skipFrom) continue;
            if (word == "par" || word == "line") out += '\n';
            if (word == "tab") out += '\t';
        } else {
            ++i;  // another control symbol
        }
        if (i >= rtf.size()) break;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] The window and the script functions
//-----------------------------------------------------------------------------
namespace {
ImU32 Bgr(int32_t c) {
    return IM_COL32(c & 255, (c >> 8) & 255, (c >> 16) & 255, 255);
}
}  // namespace

void CInfoForm::Prepare() {
    const std::vector<uint8_t>& bytes = GameData().gameInfo.text;
    m_text = RichTextPlain(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool CInfoForm::Frame() {
    const RGameInfo& info = GameData().gameInfo;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowSize(ImVec2(float(std::max(info.width, 100)), float(std::max(info.height, 60))),
                             ImGuiCond_Always);
    if (info.left >= 0 && info.top >= 0)
        ImGui::SetNextWindowPos(ImVec2(float(info.left), float(info.top)), ImGuiCond_Always);
    else
        ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, Bgr(info.color));
    // Dark text on the usually light page.
    const bool light = (info.color & 255) + ((info.color >> 8) & 255) + ((info.color >> 16) & 255) > 384;
    ImGui::PushStyleColor(ImGuiCol_Text, light ? IM_COL32(0, 0, 0, 255) : IM_COL32(255, 255, 255, 255));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    if (!info.border) flags |= ImGuiWindowFlags_NoTitleBar;
    ImGui::Begin((info.caption + "##info").c_str(), nullptr, flags);
    ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(m_text.c_str(), m_text.c_str() + m_text.size());
    ImGui::PopTextWrapPos();
    ImGui::End();
    ImGui::PopStyleColor(2);
    return Dialog_KeyPressed(kVkEscape);
}

void show_info() {
    static CInfoForm form;
    form.Prepare();
    Dialog_Run(form);
    io_clear();
}

bool load_info(const std::string& fname) {
    std::ifstream in(fname, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size_t(size) > kMaxInfoBytes) return false;
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    GameData().gameInfo.text = std::move(bytes);
    return true;
}
