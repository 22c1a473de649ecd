// Highscore_Main
//
// [SECTION] The stored form of a place
// [SECTION] The table
// [SECTION] The window
// [SECTION] The script functions
#include "runtime/Highscore_Main.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "core/Code_Value.h"
#include "library/Function_Registry.h"
#include "runtime/Dialog_Message.h"
#include "runtime/Font_Main.h"
#include "runtime/IO_Main.h"
#include "runtime/Run_Main.h"

namespace {
// Cap on a name's length in characters (bytes), used when encoding, inserting, typing and taking
// an answer; Decode reads at most 16 + kMaxName bytes.
constexpr size_t kMaxName = 256;  // characters kept of a name typed or read
// Key codes given to Dialog_KeyPressed for Return, Escape and Backspace.
constexpr int kVkReturn = 13, kVkEscape = 27, kVkBack = 8;

// The setting colours keep red in the low byte, then green, then blue; alpha is always opaque.
// Example: 255 gives pure red.
ImU32 Bgr(int32_t c) {
    return IM_COL32(c & 255, (c >> 8) & 255, (c >> 16) & 255, 255);
}
// NaN and infinities become 0; other values are rounded half away from zero and clamped to the
// int32 range. Example: 2.5 gives 3, and -1e12 gives -2147483648.
int32_t ScoreOf(double v) {
    if (!std::isfinite(v)) return 0;
    return int32_t(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}
}  // namespace

RHighscoreSettings& HighscoreSettings() {
    static RHighscoreSettings settings;
    return settings;
}

//-----------------------------------------------------------------------------
// [SECTION] The stored form of a place
//-----------------------------------------------------------------------------
// The score (low byte first), twelve zero bytes, then the name's bytes; byte i
// (from 1) is shifted by i and the game id, and written as two letters A-P.
std::string Highscore_Encode(int64_t gameId, const std::string& name, int32_t score) {
    // A 16-byte header: bytes 0-3 get the score, and bytes 4-15 stay zero.
    std::string bytes(16, '\0');
    const uint32_t s = static_cast<uint32_t>(score);
    // Little-endian order. Example: score 258 gives bytes 02 01 00 00.
    for (int k = 0; k < 4; ++k) bytes[k] = char((s >> (8 * k)) & 255);
    bytes += name.substr(0, kMaxName);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The position counts from 1. The masked sum is 0-255, and it is split into two nibbles.
        // Example: game id 0, first byte 5 gives b = 6, written as "AG". The output is 2 * (16 +
        // name length) letters, so an empty name gives 32.
        const int b = int((int64_t(i + 1) + static_cast<unsigned char>(bytes[i]) + gameId) & 255);
        out += char('A' + (b >> 4));
        out += char('A' + (b & 15));
    }
    return out;
}

bool Highscore_Decode(int64_t gameId, const std::string& text, std::string& name, int32_t& score) {
    // The text needs at least four bytes, which is the score. An odd length can't be letter pairs.
    if (text.size() % 2 != 0 || text.size() < 8) return false;
    std::string bytes;
    // Bytes past 16 + kMaxName are ignored, which matches what Encode can produce.
    const size_t count = std::min(text.size() / 2, 16 + kMaxName);
    for (size_t j = 0; j < count; ++j) {
        const int hi = text[2 * j] - 'A', lo = text[2 * j + 1] - 'A';
        // Each letter must be A-P. The outputs are only written after every pair has passed this
        // check.
        if (hi < 0 || hi > 15 || lo < 0 || lo > 15) return false;
        // Undoes Encode's shift. The mask brings a negative difference back into 0-255.
        bytes += char(((hi << 4 | lo) - int64_t(j + 1) - gameId) & 255);
    }
    uint32_t s = 0;
    // The header's bytes 4-15 are not checked.
    for (int k = 0; k < 4; ++k) s |= uint32_t(static_cast<unsigned char>(bytes[k])) << (8 * k);
    score = static_cast<int32_t>(s);
    // A text of 16 bytes or fewer decodes with an empty name.
    name = bytes.size() > 16 ? bytes.substr(16) : std::string();
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] The table
//-----------------------------------------------------------------------------
namespace {
std::string ScoreKey() {
    // One key per game id, so each game keeps its own table.
    return "Software\\Zandor\\Scores\\" + std::to_string(RegistryGameId());
}
std::string RankName(int place) {
    // Places are named from 1: the first place is "Rank1".
    return "Rank" + std::to_string(place);
}
}  // namespace

TScoreTable Highscore_Read() {
    TScoreTable table;
    const std::string key = ScoreKey();
    for (int i = 0; i < 10; ++i) {
        RScoreEntry& e = table[i];
        // Each place starts as the current nobody name with score 0. So a later
        // highscore_set_strings changes how empty places read.
        e = {HighscoreSettings().nobody, 0};
        auto v = RegistryGet(ERegRoot::CurrentUser, key, RankName(i + 1));
        if (!v || v->kind != RRegValue::String) continue;
        RScoreEntry read;
        // The entry is decoded into a separate value, so a failed decode leaves the default in
        // place.
        if (Highscore_Decode(RegistryGameId(), v->text, read.name, read.score)) e = read;
    }
    return table;
}

void Highscore_Write(const TScoreTable& table) {
    const std::string key = ScoreKey();
    for (int i = 0; i < 10; ++i) {
        const RRegValue v{RRegValue::String,
                          Highscore_Encode(RegistryGameId(), table[i].name, table[i].score), 0};
        // All ten places are rewritten on each call.
        RegistryPut(ERegRoot::CurrentUser, key, RankName(i + 1), v);
    }
}

int Highscore_Insert(TScoreTable& table, const std::string& name, int32_t score) {
    // Finds the first score strictly lower, so a tie goes below the existing entries. Example:
    // with scores 50, 40, 40, 30, a new 40 takes place 4. On a table of zeros a score of 0 gets no
    // place.
    auto it = std::find_if(table.begin(), table.end(), [&](const RScoreEntry& e) { return e.score < score; });
    if (it == table.end()) return 0;
    // Shifts the entries from `it` down one, so the tenth drops out.
    std::move_backward(it, table.end() - 1, table.end());
    *it = {name.substr(0, kMaxName), score};
    return int(it - table.begin()) + 1;
}

//-----------------------------------------------------------------------------
// [SECTION] The window
//-----------------------------------------------------------------------------
void CScoreForm::Prepare(const TScoreTable& table, int newPlace) {
    m_table = table;
    // 0 means there is no place to enter, and the table is only shown.
    m_newPlace = newPlace;
    // The static form is reused, so each show starts with an empty name.
    m_name.clear();
}

std::string CScoreForm::PlainText() const {
    std::string out = HighscoreSettings().caption;
    for (int i = 0; i < 10; ++i)
        out += "\n" + std::to_string(i + 1) + ". " + (i + 1 == m_newPlace ? m_name : m_table[i].name) + "  " +
               std::to_string(m_table[i].score);
    return out;
}

void CScoreForm::TakeAnswer(const RDialogAnswer& answer) {
    // An answer is only kept while a place is being entered.
    if (m_newPlace) m_name = answer.text.substr(0, kMaxName);
}

bool CScoreForm::Frame() {
    const RHighscoreSettings& s = HighscoreSettings();
    if (m_newPlace) {
        for (ImWchar c : ImGui::GetIO().InputQueueCharacters)
            if (c >= 32 && c < 256 && m_name.size() < kMaxName) m_name += char(c);
        if (Dialog_KeyPressed(kVkBack) && !m_name.empty()) m_name.pop_back();
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowSize(ImVec2(360, 400), ImGuiCond_Always);
    // The 0.5 pivot centres the fixed 360x400 window on the display.
    ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // Called every frame, so the window stays in front.
    ImGui::SetNextWindowFocus();
    // This colour is popped after End, below.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, Bgr(s.backColor));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    // Without the border there is no title bar, so the caption is drawn as the first text line
    // instead.
    if (!s.border) flags |= ImGuiWindowFlags_NoTitleBar;
    // The part after "##" is not shown in the title.
    ImGui::Begin((s.caption + "##scores").c_str(), nullptr, flags);
    if (!s.border) ImGui::TextColored(ImColor(Bgr(s.otherColor)), "%s", s.caption.c_str());
    ImGui::Spacing();
    if (ImGui::BeginTable("##table", 3)) {
        ImGui::TableSetupColumn("rank", ImGuiTableColumnFlags_WidthFixed, 30);
        ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("score", ImGuiTableColumnFlags_WidthFixed, 80);
        for (int i = 0; i < 10; ++i) {
            const bool isNew = i + 1 == m_newPlace;
            // Pushed per row and popped at the end of that row, so only this row takes the colour.
            ImGui::PushStyleColor(ImGuiCol_Text, Bgr(isNew ? s.newColor : s.otherColor));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%d", i + 1);
            ImGui::TableNextColumn();
            // The "|" marks the typing position after the name.
            ImGui::TextUnformatted(isNew ? (m_name + "|").c_str() : m_table[i].name.c_str());
            ImGui::TableNextColumn();
            ImGui::Text("%d", m_table[i].score);
            ImGui::PopStyleColor();
        }
        ImGui::EndTable();
    }
    ImGui::Spacing();
    ImGui::TextColored(ImColor(Bgr(s.otherColor)), "%s", s.escape.c_str());
    ImGui::End();
    ImGui::PopStyleColor();
    // True when Escape or Return was pressed this frame.
    return Dialog_KeyPressed(kVkEscape) || Dialog_KeyPressed(kVkReturn);
}

//-----------------------------------------------------------------------------
// [SECTION] The script functions
//-----------------------------------------------------------------------------
void highscore_set_background(int back) {
    HighscoreSettings().background = back;
}
void highscore_set_border(bool show) {
    HighscoreSettings().border = show;
}
void highscore_set_colors(int32_t back, int32_t newCol, int32_t other) {
    RHighscoreSettings& s = HighscoreSettings();
    s.backColor = back;
    s.newColor = newCol;
    s.otherColor = other;
}
void highscore_set_font(const std::string& name, int size, int style) {
    RHighscoreSettings& s = HighscoreSettings();
    s.fontName = name;
    s.fontSize = size;
    // A style outside 0-3 keeps the previous style, while the name and size are always taken.
    if (style >= 0 && style <= 3) s.fontStyle = style;
}
void highscore_set_strings(const std::string& caption, const std::string& nobody, const std::string& escape) {
    RHighscoreSettings& s = HighscoreSettings();
    s.caption = caption;
    s.nobody = nobody;
    s.escape = escape;
}

void highscore_show(double score) {
    TScoreTable table = Highscore_Read();
    const int place = Highscore_Insert(table, "", ScoreOf(score));
    // The place is stored at once with an empty name, before the window opens.
    if (place) Highscore_Write(table);
    static CScoreForm form;
    form.Prepare(table, place);
    Dialog_Run(form);
    // Clears the input state, so keys pressed in the window are not left for the game.
    io_clear();
    if (!place) return;
    // Places count from 1, and the table index from 0.
    table[place - 1].name = form.Name();
    Highscore_Write(table);
}

void highscore_show_ext(double score, int back, bool border, int32_t col1, int32_t col2,
                        const std::string& name, int size) {
    // Keeps the background colour, the font style and the strings. The values set here stay for
    // later calls.
    RHighscoreSettings& s = HighscoreSettings();
    s.background = back;
    s.border = border;
    s.newColor = col1;
    s.otherColor = col2;
    s.fontName = name;
    s.fontSize = size;
    highscore_show(score);
}

void highscore_add(const std::string& name, double score) {
    TScoreTable table = Highscore_Read();
    // Writes only when the score took a place.
    if (Highscore_Insert(table, name, ScoreOf(score))) Highscore_Write(table);
}

void highscore_add_current() {
    const int32_t score = GameState().score;
    // Scores below the tenth place end here, without asking for a name.
    if (score < Highscore_Read()[9].score) return;
    const std::string name =
        get_string("You reached a place in the highscore table.#Please provide your name.", "player");
    highscore_add(name, score);
}

void highscore_clear() {
    TScoreTable table;
    // Uses the current nobody name, the same as an unreadable place.
    for (RScoreEntry& e : table) e = {HighscoreSettings().nobody, 0};
    Highscore_Write(table);
}

int32_t highscore_value(int place) {
    // The registry is read on each call. A place outside 1-10 gives 0.
    return place >= 1 && place <= 10 ? Highscore_Read()[place - 1].score : 0;
}

std::string highscore_name(int place) {
    return place >= 1 && place <= 10 ? Highscore_Read()[place - 1].name : std::string();
}

void draw_highscore(double x1, double y1, double x2, double y2) {
    const TScoreTable table = Highscore_Read();
    const double left = std::round(x1), top = std::round(y1);
    // Row height and width are rounded. Example: y1 = 0 and y2 = 200 give a step of 20, so rows
    // are drawn at 0, 20, ... 180.
    const double step = std::round((y2 - y1) / 10), width = std::round(x2 - x1);
    for (int i = 0; i < 10; ++i) {
        const double y = top + i * step;
        const RValue score(double(table[i].score));
        draw_text(left, y, RValue(table[i].name));
        // Right-aligned at x2. Example: x1 = 10, x2 = 110 and a score 24 wide is drawn at x = 86.
        draw_text(left + width - string_width(score), y, score);
    }
}
