/*
 * Runs one modal form to choose a color, a file to open or save, or a folder, and hands the choice
 * back to the script functions at the end. Show prepares a single static form with the kind,
 * caption and starting path or color, runs it with Dialog_Run, then calls io_clear. The callers
 * read Accepted, Path and ColorValue afterwards. Each frame draws either a color picker or a path
 * field above a listing of that path's folder; OK or Return accepts, and Cancel or Escape rejects.
 * Accepted paths come back absolute and normalized; a cancelled choice gives an empty string, or
 * -1 for a color.
 */
#include "runtime/Dialog_Chooser.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <charconv>
#include <filesystem>

#include "runtime/IO_Main.h"

namespace fs = std::filesystem;

namespace {
constexpr int kVkReturn = 13, kVkEscape = 27;
constexpr int kMaxListed = 500;  // names of the folder shown below the field
}  // namespace

// An empty path gives the current directory, and on any error the path comes back unchanged.
// lexically_normal folds "a/./b/../c" into "a/c".
std::string ChooserAbsolute(const std::string& path) {
    std::error_code ec;
    const fs::path p = path.empty() ? fs::current_path(ec) : fs::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

void CChooserForm::Prepare(EKind kind, const std::string& caption, const std::string& initial,
                           int32_t color) {
    m_kind = kind;
    m_caption = caption;
    m_path = initial;
    m_color = color;
    // Each showing starts unaccepted, with the path field focused on its first frame.
    m_accepted = false;
    m_focus = true;
}

std::string CChooserForm::PlainText() const {
    return m_kind == Color ? m_caption + ": " + std::to_string(m_color) : m_caption + ": " + m_path;
}

void CChooserForm::TakeDefault() {
    // Color and folder choices always accept; a file choice accepts only when a path has been
    // typed.
    m_accepted = m_kind == Color || m_kind == Folder || !m_path.empty();
}

void CChooserForm::TakeAnswer(const RDialogAnswer& answer) {
    m_accepted = answer.button == 1;
    // Only button 1 accepts, and an empty answer keeps the prepared path or color.
    if (!m_accepted || answer.text.empty()) return;
    if (m_kind != Color) {
        m_path = answer.text;
        return;
    }
    int32_t c = 0;
    auto [ptr, ec] = std::from_chars(answer.text.data(), answer.text.data() + answer.text.size(), c);
    // A color answer must be an integer in full; otherwise the prepared color stays.
    if (ec == std::errc() && ptr == answer.text.data() + answer.text.size()) m_color = c;
}

// The names in the folder of the typed path; a click takes one.
void CChooserForm::ListFolder() {
    // A folder chooser lists the typed folder itself. A file chooser lists the folder holding the
    // typed file, or the current folder "." when the path has none.
    fs::path folder = m_kind == Folder ? fs::path(m_path) : fs::path(m_path).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    ImGui::BeginChild("##names", ImVec2(0, 200), true);
    int shown = 0;
    // shown counts every entry visited, skipped ones included, so at most 500 entries are
    // examined. Any error ends the listing quietly.
    for (; !ec && it != fs::directory_iterator() && shown < kMaxListed; it.increment(ec), ++shown) {
        const bool isDir = it->is_directory(ec);
        if (m_kind == Folder && !isDir) continue;
        const std::string name = it->path().filename().string() + (isDir ? "/" : "");
        if (Dialog_Item(name)) m_path = (folder / it->path().filename()).string();
    }
    ImGui::EndChild();
}

bool CChooserForm::Frame() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(420, 0), ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
    ImGui::Begin((m_caption + "##chooser").c_str(), nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
    if (m_kind == Color) {
        // Colors keep red in the low byte, green in the next and blue in the third, so 0x0000FF is
        // pure red.
        float rgb[3] = {float(m_color & 255) / 255, float((m_color >> 8) & 255) / 255,
                        float((m_color >> 16) & 255) / 255};
        ImGui::SetNextItemWidth(240);
        if (ImGui::ColorPicker3("##color", rgb, ImGuiColorEditFlags_NoSidePreview))
            m_color = int32_t(rgb[0] * 255 + 0.5f) | int32_t(rgb[1] * 255 + 0.5f) << 8 |
                      int32_t(rgb[2] * 255 + 0.5f) << 16;
    } else {
        ImGui::SetNextItemWidth(-1);
        if (m_focus) {
            ImGui::SetKeyboardFocusHere();
            m_focus = false;
        }
        ImGui::InputText("##path", &m_path);
        ListFolder();
    }
    bool done = false;
    if (Dialog_Button("OK") || Dialog_KeyPressed(kVkReturn)) m_accepted = done = true;
    ImGui::SameLine();
    if (Dialog_Button("Cancel") || Dialog_KeyPressed(kVkEscape)) {
        m_accepted = false;
        done = true;
    }
    ImGui::End();
    return done;
}

namespace {
CChooserForm& Show(CChooserForm::EKind kind, const std::string& caption, const std::string& initial,
                   int32_t color = 0) {
    static CChooserForm form;
    form.Prepare(kind, caption, initial, color);
    Dialog_Run(form);
    io_clear();
    return form;
}

std::string ChosenPath(const CChooserForm& form) {
    // An accepted empty path gives an empty string rather than the current directory.
    return form.Accepted() && !form.Path().empty() ? ChooserAbsolute(form.Path()) : std::string();
}
}  // namespace

int32_t get_color(int32_t defcol) {
    // Only the low 24 bits of the default are offered to the picker.
    const CChooserForm& form = Show(CChooserForm::Color, "Color", "", defcol & 0xFFFFFF);
    return form.Accepted() ? form.ColorValue() : -1;
}

// The filter (pairs of description and mask) is not applied: every file of the folder is listed.
std::string get_open_filename(const std::string& /*filter*/, const std::string& fname) {
    return ChosenPath(Show(CChooserForm::OpenFile, "Open", fname));
}

std::string get_save_filename(const std::string& /*filter*/, const std::string& fname) {
    return ChosenPath(Show(CChooserForm::SaveFile, "Save As", fname));
}

std::string get_directory(const std::string& dname) {
    const CChooserForm& form = Show(CChooserForm::Folder, "Select Directory", ChooserAbsolute(dname));
    // Unlike the file choosers, an accepted empty path becomes the current directory through
    // ChooserAbsolute.
    return form.Accepted() ? ChooserAbsolute(form.Path()) : std::string();
}

std::string get_directory_alt(const std::string& caption, const std::string& root) {
    const CChooserForm& form = Show(CChooserForm::Folder, caption, ChooserAbsolute(root));
    return form.Accepted() ? ChooserAbsolute(form.Path()) : std::string();
}
