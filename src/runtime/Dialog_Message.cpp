// Dialog_Message
//
// [SECTION] Texts and short keys
// [SECTION] The form
// [SECTION] The script functions
#include "runtime/Dialog_Message.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/Code_Value.h"
#include "data/DataNew_Main.h"
#include "graphics/Graphics_Texture.h"
#include "runtime/IO_Main.h"

namespace {
// Virtual-key codes as Dialog_KeyPressed takes them.
constexpr int kVkReturn = 13, kVkEscape = 27, kVkSpace = 32;

// An alpha of 0.5 gives 128 after rounding; results outside 0..255 are clamped.
ImU32 Bgr(int32_t c, double alpha = 1.0) {
    const int a = std::clamp(int(std::lround(alpha * 255)), 0, 255);
    return IM_COL32(c & 255, (c >> 8) & 255, (c >> 16) & 255, a);
}
}  // namespace

// One settings block for all messages; the Message* setters change it and Frame reads it every
// frame.
RMessageSettings& MessageSettings() {
    static RMessageSettings settings;
    return settings;
}

// which picks the text (0), the buttons (1) or the input field (2). A size outside 0..999 or a
// negative colour leaves that setting as it was, so -1 keeps it.
void MessageFont(int which, double size, int32_t color) {
    RMessageSettings& s = MessageSettings();
    int* sizes[3] = {&s.textSize, &s.buttonSize, &s.inputSize};
    int32_t* colors[3] = {&s.textColor, &s.buttonColor, &s.inputTextColor};
    if (which < 0 || which > 2) return;
    if (size >= 0 && size < 1000) *sizes[which] = int(std::lround(size));
    if (color >= 0) *colors[which] = color;
}
void MessageAlpha(double alpha) {
    // Rounded to a 255th, so 0.5 becomes 128/255; a NaN or infinite alpha resets to fully opaque.
    MessageSettings().alpha =
        std::isfinite(alpha) ? std::clamp(std::round(alpha * 255), 0.0, 255.0) / 255 : 1.0;
}
void MessageMouseColor(int32_t color) {
    MessageSettings().mouseColor = color;
}
void MessageInputColor(int32_t color) {
    MessageSettings().inputColor = color;
}
void MessagePosition(int x, int y) {
    MessageSettings().left = x;
    MessageSettings().top = y;
}
void MessageSize(int w, int h) {
    MessageSettings().width = w;
    MessageSettings().height = h;
}
void MessageCaption(bool show, const std::string& text) {
    MessageSettings().caption = show;
    MessageSettings().captionText = text;
}

bool MessageBackground(int back) {
    // An unknown background leaves the setting as it was and reports false.
    if (!GameData().backgrounds.Get(back)) return false;
    MessageSettings().background = back;
    return true;
}

bool MessageButton(int sprite) {
    const CSprite* s = GameData().sprites.Get(sprite);
    // A sprite without images is refused, because PictureButton needs at least image 0.
    if (!s || s->i_numb < 1) return false;
    MessageSettings().buttonSprite = sprite;
    return true;
}

namespace {
// A texture of the renderer's table drawn stretched over a rectangle; nothing without one.
void DrawTexture(int id, ImVec2 a, ImVec2 b) {
    const RTexture* t = GR_Texture_Get(id);
    if (!t || !t->tex) return;
    // The far texture corner comes from the renderer's width and height ratios for this texture.
    ImGui::GetWindowDrawList()->AddImage(
        reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(t->tex)), a, b, ImVec2(0, 0),
        ImVec2(float(GR_Texture_Width_Ratio(id)), float(GR_Texture_Height_Ratio(id))));
}

const CBackground* BackgroundPicture() {
    return GameData().backgrounds.Get(MessageSettings().background);
}

const CSprite* ButtonPictures() {
    const CSprite* s = GameData().sprites.Get(MessageSettings().buttonSprite);
    // Same check as MessageButton: a sprite with no images gives the toolkit's own buttons.
    return s && s->i_numb >= 1 ? s : nullptr;
}

// A button over the game's button pictures (image 2 pressed, 1 under the mouse, else 0; a missing image
// repeats the one before), or the toolkit's own button.
bool PictureButton(const std::string& label) {
    const CSprite* spr = ButtonPictures();
    if (!spr) return Dialog_Button(label);
    const ImVec2 size(float(std::max(spr->GetWidth(), 1)), float(std::max(spr->GetHeight(), 1)));
    const ImVec2 a = ImGui::GetCursorScreenPos(), b(a.x + size.x, a.y + size.y);
    const bool over = ImGui::IsMouseHoveringRect(a, b);
    // The image index is capped at the last image, so with two images a pressed button shows image
    // 1.
    const int image = std::min(over ? (ImGui::IsMouseDown(0) ? 2 : 1) : 0, spr->i_numb - 1);
    DrawTexture(spr->GetTexture(image), a, b);
    // The toolkit's button is drawn transparent over the picture, giving the click and the label.
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0, 0, 0, 0));
    if (over) ImGui::PushStyleColor(ImGuiCol_Text, Bgr(MessageSettings().mouseColor));
    const bool clicked = Dialog_Button(label, nullptr, size.x, size.y);
    // Pops the text colour as well when it was pushed.
    ImGui::PopStyleColor(over ? 4 : 3);
    return clicked;
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Texts and short keys
//-----------------------------------------------------------------------------
std::string MessageText(const std::string& text) {
    // # becomes a line break and \# a literal #: "a#b\#c" gives "a", a newline, then "b#c"; a
    // backslash before anything else is kept.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
            out += '#';
            ++i;
        } else {
            out += text[i] == '#' ? '\n' : text[i];
        }
    }
    return out;
}

char MessageShortKey(const std::string& text) {
    // The character after the last &: "&Save &As" gives A, and a trailing & gives 0.
    const size_t amp = text.rfind('&');
    return amp == std::string::npos || amp + 1 >= text.size() ? 0 : text[amp + 1];
}

namespace {
std::string WithoutAmpersands(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '&') out += c;
    return out;
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The form
//-----------------------------------------------------------------------------
CMessageForm& MessageForm() {
    static CMessageForm form;
    return form;
}

void CMessageForm::Prepare(const std::string& text, const std::array<std::string, 3>& buttons, bool input,
                           const std::string& initial) {
    m_text = text;
    m_buttons = buttons;
    m_hasInput = input;
    m_input = initial;
    // Focus goes to the input field on the first frame only; later frames leave it to the player.
    m_focusInput = input;
    // Button 0 until one is chosen.
    m_button = 0;
}

int CMessageForm::FirstButton() const {
    // Buttons are numbered by slot from 1, so {"", "OK", ""} has first button 2; 0 when every slot
    // is empty.
    for (int i = 0; i < 3; ++i)
        if (!m_buttons[i].empty()) return i + 1;
    return 0;
}

void CMessageForm::TakeDefault() {
    m_button = FirstButton();
}

void CMessageForm::TakeAnswer(const RDialogAnswer& answer) {
    // A number naming an empty slot counts as closed (0); the queued text replaces the input only
    // when there is an input field.
    m_button =
        answer.button >= 1 && answer.button <= 3 && !m_buttons[answer.button - 1].empty() ? answer.button : 0;
    if (m_hasInput) m_input = answer.text;
}

// The button a key of this frame chooses: Enter (Space without an input
// field) the first one; a short key typed (without an input field) or with
// Ctrl held, buttons tested from left to right; 0 for none.
int CMessageForm::KeyChoice() const {
    const ImGuiIO& io = ImGui::GetIO();
    // Enter takes the first button even inside the input field; Space would be typed into the
    // field, so it counts only without one.
    if (Dialog_KeyPressed(kVkReturn) || (!m_hasInput && Dialog_KeyPressed(kVkSpace))) return FirstButton();
    for (int i = 0; i < 3; ++i) {
        const char key = MessageShortKey(m_buttons[i]);
        if (m_buttons[i].empty() || key == 0) continue;
        const int upper = std::toupper(static_cast<unsigned char>(key));
        // With Ctrl held, the upper-case short key is checked as a key press, used as its
        // virtual-key code.
        if (io.KeyCtrl && Dialog_KeyPressed(upper)) return i + 1;
        // Without Ctrl, typed characters count only when there is no field to receive them.
        if (m_hasInput || io.KeyCtrl) continue;
        for (ImWchar c : io.InputQueueCharacters)
            if (c < 128 && std::toupper(int(c)) == upper) return i + 1;
    }
    return 0;
}

bool CMessageForm::Frame() {
    const RMessageSettings& s = MessageSettings();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const CBackground* back = BackgroundPicture();
    // The width is the set width, else the background picture's, else 348 pixels; height 0 lets
    // the toolkit fit the content.
    const float width = s.width >= 1 ? float(s.width) : back ? float(std::max(back->Width(), 1)) : 348.0f;
    ImGui::SetNextWindowSize(ImVec2(width, s.height >= 1 ? float(s.height) : 0.0f), ImGuiCond_Always);
    // Either coordinate set places the window, with the other taken as 0; only both negative
    // centres it.
    if (s.left >= 0 || s.top >= 0)
        ImGui::SetNextWindowPos(ImVec2(float(std::max(s.left, 0)), float(std::max(s.top, 0))),
                                ImGuiCond_Always);
    else
        ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowBgAlpha(float(std::clamp(s.alpha, 0.0, 1.0)));
    ImGui::SetNextWindowFocus();
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_AlwaysAutoResize;
    if (!s.caption) flags |= ImGuiWindowFlags_NoTitleBar;
    // The ##message suffix keeps the same id whatever the caption.
    const std::string title = (s.caption ? s.captionText : std::string()) + "##message";
    ImGui::Begin(title.c_str(), nullptr, flags);
    // The background is stretched over the whole window, behind the contents drawn after it.
    if (back) {
        const ImVec2 a = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        DrawTexture(back->GetTexture(), a, ImVec2(a.x + size.x, a.y + size.y));
    }
    const float inner = width - ImGui::GetStyle().WindowPadding.x * 2;
    ImGui::PushStyleColor(ImGuiCol_Text, Bgr(s.textColor));
    // Text wraps at the inner width, so it never widens the auto-sized window past width.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + inner);
    ImGui::TextUnformatted(m_text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::Spacing();

    // Keys are read before the input field is drawn, in the frame they were pressed.
    int chosen = KeyChoice();
    if (m_hasInput) {
        ImGui::PushStyleColor(ImGuiCol_FrameBg, Bgr(s.inputColor));
        ImGui::PushStyleColor(ImGuiCol_Text, Bgr(s.inputTextColor));
        ImGui::SetNextItemWidth(inner);
        if (m_focusInput) {
            ImGui::SetKeyboardFocusHere();
            m_focusInput = false;
        }
        ImGui::InputText("##input", &m_input, ImGuiInputTextFlags_AutoSelectAll);
        ImGui::PopStyleColor(2);
        ImGui::Spacing();
    }
    const CSprite* pictures = ButtonPictures();
    const float buttonWidth = pictures ? float(std::max(pictures->GetWidth(), 1)) : 80.0f;
    // Slots sit left, centre and right within the inner width by slot number, so a lone button in
    // slot 2 is centred.
    const float places[3] = {0, (inner - buttonWidth) / 2, inner - buttonWidth};
    ImGui::PushStyleColor(ImGuiCol_Text, Bgr(s.buttonColor));
    bool first = true;
    for (int i = 0; i < 3; ++i) {
        if (m_buttons[i].empty()) continue;
        if (!first) ImGui::SameLine();
        first = false;
        ImGui::SetCursorPosX(ImGui::GetStyle().WindowPadding.x + places[i]);
        // Ampersands are hidden in the label; ## with the slot number keeps equal labels apart.
        const std::string label = WithoutAmpersands(m_buttons[i]) + "##" + std::to_string(i + 1);
        if (PictureButton(label)) chosen = i + 1;
    }
    ImGui::PopStyleColor();
    ImGui::End();
    // A chosen button wins over Esc in the same frame.
    if (chosen) {
        m_button = chosen;
        return true;
    }
    if (Dialog_KeyPressed(kVkEscape)) {
        m_button = 0;
        return true;
    }
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] The script functions
//-----------------------------------------------------------------------------
namespace {
CMessageForm& Show(const std::string& text, const std::array<std::string, 3>& buttons, bool input,
                   const std::string& initial) {
    CMessageForm& form = MessageForm();
    // # is turned into line breaks before the form gets the text.
    form.Prepare(MessageText(text), buttons, input, initial);
    Dialog_Run(form);
    io_clear();
    return form;
}
}  // namespace

void show_message(const std::string& text) {
    // OK is in the middle slot, so its button number is 2.
    Show(text, {"", "OK", ""}, false, "");
}

bool show_question(const std::string& text) {
    // Yes is slot 1 and No slot 3; Esc or closing gives 0, which means false.
    return Show(text, {"Yes", "", "No"}, false, "").Button() == 1;
}

int show_message_ext(const std::string& text, const std::string& b1, const std::string& b2,
                     const std::string& b3) {
    return Show(text, {b1, b2, b3}, false, "").Button();
}

std::string get_string(const std::string& text, const std::string& def) {
    // The field's text is returned however the form ended, Esc and closing included.
    return Show(text, {"", "OK", ""}, true, def).Input();
}

int64_t get_integer(const std::string& text, double def) {
    // The default, rounded by RoundInt64, is both the initial text and the answer for text that is
    // not a whole number.
    const int64_t fallback = std::isfinite(def) ? RoundInt64(def) : 0;
    const std::string answer = Show(text, {"", "OK", ""}, true, std::to_string(fallback)).Input();
    // Spaces and tabs around the number are ignored; an empty or blank answer gives the fallback.
    size_t b = answer.find_first_not_of(" \t"), e = answer.find_last_not_of(" \t");
    if (b == std::string::npos) return fallback;
    const char* first = answer.data() + b;
    const char* last = answer.data() + e + 1;
    // from_chars takes no leading +, so it is skipped here; "-5" is parsed as it is.
    if (*first == '+') ++first;
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // The whole trimmed text must be the number and fit in 64 bits, so "12x" or "1.5" gives the
    // fallback.
    return ec == std::errc() && ptr == last ? value : fallback;
}
