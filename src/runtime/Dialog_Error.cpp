/*
 * Shows game errors in a single form that lives for the whole run. Dialog_ShowErrorForm prepares
 * that shared form with the error, runs it through Dialog_Run and reports true for Abort. Prepare
 * appends each error below a rule to the memo, so earlier errors stay until Clear empties it, and
 * asks the next frame to scroll to the end. Frame draws the memo and the buttons every frame and
 * returns true once Ignore or Abort is chosen. Clear and Copy act without ending the form.
 */
#include "runtime/Dialog_Error.h"

#include <imgui.h>

#include <algorithm>

#include "graphics/Graphics_Main.h"
#include "platform/Window.h"

namespace {
// Virtual-key codes of Enter and Esc, as Dialog_KeyPressed takes them.
constexpr int kVkReturn = 13, kVkEscape = 27;
}

CErrorForm& ErrorForm() {
    // A function-local static, made on first use, so the memo outlives each single error.
    static CErrorForm form;
    return form;
}

bool Dialog_ShowErrorForm(const std::string& text, bool allowIgnore) {
    CErrorForm& form = ErrorForm();
    form.Prepare(text, allowIgnore);
    Dialog_Run(form);
    return form.Result() == CErrorForm::Abort;
}

// An empty line, a rule, then the text split into lines at carriage returns
// (line feeds dropped).
void CErrorForm::Prepare(const std::string& text, bool allowIgnore) {
    // For the text "a\r\nb" the shown part is a newline, 43 underscores, a newline, then "a", a
    // newline and "b".
    m_shown = "\n" + std::string(kRuleLength, '_') + "\n";
    for (char ch : text) {
        if (ch == '\r')
            m_shown += '\n';
        else if (ch != '\n')
            m_shown += ch;
    }
    m_memo += m_shown;
    m_allowIgnore = allowIgnore;
    m_scrollToEnd = true;
    // The result stays Abort until something chooses otherwise, so a form ended without a choice
    // aborts.
    m_result = Abort;
}

void CErrorForm::TakeAnswer(const RDialogAnswer& answer) {
    // Ignore counts only when this error allows it; any other button, 0 included, aborts.
    m_result = m_allowIgnore && answer.button == Ignore ? Ignore : Abort;
}

void CErrorForm::Copy() const {
    // Puts the memo on both the window's clipboard and the toolkit's.
    if (platform::Window* w = GR_Window()) w->SetClipboard(m_memo);
    ImGui::SetClipboardText(m_memo.c_str());
}

bool CErrorForm::Frame() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Up to 560 x 380, but on a smaller display it stays 8 pixels short of each edge.
    const ImVec2 size(std::min(560.0f, display.x - 16), std::min(380.0f, display.y - 16));
    ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
    ImGui::Begin("Error Messages", nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    // Room under the memo for one 25-pixel button row and its spacing; the negative child height
    // leaves that room free.
    const float buttonRow = 25 + ImGui::GetStyle().ItemSpacing.y * 2;
    ImGui::BeginChild("ErrorMemo", ImVec2(0, -buttonRow), true, ImGuiWindowFlags_AlwaysVerticalScrollbar);
    ImGui::TextUnformatted(m_memo.c_str(), m_memo.c_str() + m_memo.size());
    // Set by Prepare so the newest error is in view, then cleared so the player can scroll freely
    // afterwards.
    if (m_scrollToEnd) {
        ImGui::SetScrollHereY(1.0f);
        m_scrollToEnd = false;
    }
    ImGui::EndChild();

    const ImGuiIO& io = ImGui::GetIO();
    bool done = false;
    if (m_allowIgnore) {
        if (Dialog_Button("Ignore", "Ignore the error and continue the game") ||
            (io.KeyAlt && Dialog_KeyPressed('I'))) {
            m_result = Ignore;
            done = true;
        }
        ImGui::SameLine();
    }
    if (Dialog_Button("Abort", "Abort the execution of the game") || Dialog_KeyPressed(kVkReturn) ||
        Dialog_KeyPressed(kVkEscape) || (io.KeyAlt && Dialog_KeyPressed('A'))) {
        m_result = Abort;
        done = true;
    }
    ImGui::SameLine();
    if (Dialog_Button("Clear", " Clear the list of error messages") || (io.KeyAlt && Dialog_KeyPressed('L')))
        m_memo.clear();
    ImGui::SameLine();
    if (Dialog_Button("Copy", "Copy the error messages to the clipboard") ||
        (io.KeyAlt && Dialog_KeyPressed('C')))
        Copy();
    ImGui::End();
    return done;
}
