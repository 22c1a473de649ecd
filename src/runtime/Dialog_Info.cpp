// Dialog_Info
//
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
// 16 << 20 bytes, that is 16 MiB.
constexpr size_t kMaxInfoBytes = 16u << 20;  // a larger file is refused
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The window and the script functions
//-----------------------------------------------------------------------------
void CInfoForm::Prepare() {
    // The stored bytes are read as text; the plain form serves PlainText when no window is shown,
    // and the parsed form feeds the layout drawn by Frame.
    const std::vector<uint8_t>& bytes = GameData().gameInfo.text;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    m_text = RichTextPlain(text);
    m_layout.SetText(RichTextRead(text));
}

bool CInfoForm::Frame() {
    const RGameInfo& info = GameData().gameInfo;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The stored size has a floor of 100 x 60, so a zero or negative size still gives a visible
    // window.
    ImGui::SetNextWindowSize(ImVec2(float(std::max(info.width, 100)), float(std::max(info.height, 60))),
                             ImGuiCond_Always);
    // Both coordinates must be non-negative to place the window; otherwise it is centred on the
    // display.
    if (info.left >= 0 && info.top >= 0)
        ImGui::SetNextWindowPos(ImVec2(float(info.left), float(info.top)), ImGuiCond_Always);
    else
        ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowFocus();
    // Both pushed colours are popped after End; the text colour also goes to the layout for its
    // automatic colour.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, Dialog_Colour(info.color));
    const ImU32 text = Dialog_TextOn(info.color);
    ImGui::PushStyleColor(ImGuiCol_Text, text);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    if (!info.border) flags |= ImGuiWindowFlags_NoTitleBar;
    // The ##info suffix keeps the window's id the same even when the caption is empty.
    ImGui::Begin((info.caption + "##info").c_str(), nullptr, flags);
    m_layout.Show(text);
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
    // tellg gives -1 on failure; a failed or oversized file leaves the stored text as it was.
    if (size < 0 || size_t(size) > kMaxInfoBytes) return false;
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file becomes empty text without any read.
    if (size && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    GameData().gameInfo.text = std::move(bytes);
    return true;
}
