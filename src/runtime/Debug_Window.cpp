// Debug_Window
//
// [SECTION] The window
// [SECTION] The pause
#include "runtime/Debug_Window.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "runtime/Debug_Main.h"
#include "runtime/Run_Main.h"
#include "world/Instance_Class.h"

namespace {
constexpr int kVkDelete = 46;

// True when Ctrl and Alt are held and the key was pressed in this frame.
bool Shortcut(char key) {
    const ImGuiIO& io = ImGui::GetIO();
    return io.KeyCtrl && io.KeyAlt && Dialog_KeyPressed(key);
}

// A read-only text window; false once closed.
bool InfoWindow(const std::string& caption, const std::string& text, float x, float y) {
    // open starts true on every call, and the title bar's close button clears it. Position and
    // size apply only when the window appears, so a window the user moved stays put while open.
    // Callers pass freshly built text each frame, so the contents stay current.
    bool open = true;
    ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(300, 260), ImGuiCond_Appearing);
    ImGui::Begin(caption.c_str(), &open,
                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    ImGui::End();
    return open;
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The window
//-----------------------------------------------------------------------------
void CDebugForm::TakeAnswer(const RDialogAnswer& answer) {
    // Maps the button index: 0 to Stop, 1 to Run, 2 to Step, 3 to Restart, 4 to Stop. Any other
    // index, such as 7 or -1, takes Run.
    static const EDebugAnswer answers[] = {EDebugAnswer::Stop, EDebugAnswer::Run, EDebugAnswer::Step,
                                           EDebugAnswer::Restart, EDebugAnswer::Stop};
    m_answer = answer.button >= 0 && answer.button <= 4 ? answers[answer.button] : EDebugAnswer::Run;
}

std::string CDebugForm::PlainText() const {
    // Headless output is the caption line, then one "expression = value" line for each watch.
    std::string out = "Debug Information: paused";
    for (const RWatch& w : Debug_Watches()) out += "\n" + w.expression + " = " + w.value;
    return out;
}

void CDebugForm::Controls() {
    const RDebugControls c = Debug_Controls();
    // A click on a disabled control is not reported. SameLine keeps the controls in one row until
    // NewLine.
    auto control = [](const char* label, const char* hint, bool enabled) {
        ImGui::BeginDisabled(!enabled);
        const bool clicked = Dialog_Button(label, hint, 48, 22);
        ImGui::EndDisabled();
        ImGui::SameLine();
        return clicked && enabled;
    };
    // A shortcut counts only while its control is enabled, so Ctrl+Alt+R does nothing unless the
    // game is paused.
    if ((control("Run", "Run or resume the game", c.run)) || (c.run && Shortcut('R')))
        m_answer = EDebugAnswer::Run;
    control("Pause", "Pause the game", c.pause);
    if (control("Step", "Take a single step", c.step) || (c.step && Shortcut('S')))
        m_answer = EDebugAnswer::Step;
    if (control("Restart", "Restart the game", c.restart) || (c.restart && Shortcut('N')))
        m_answer = EDebugAnswer::Restart;
    // Stop has no shortcut.
    if (control("Stop", "End the game", c.stop)) m_answer = EDebugAnswer::Stop;
    ImGui::NewLine();
}

void CDebugForm::WatchList() {
    std::vector<RWatch>& watches = Debug_Watches();
    if (ImGui::BeginTable("##watches", 2,
                          ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY | ImGuiTableFlags_Resizable,
                          ImVec2(0, 150))) {
        ImGui::TableSetupColumn("Expression");
        ImGui::TableSetupColumn("Value");
        ImGui::TableHeadersRow();
        // Looping to the size inclusive adds an empty last row. Selecting that row sets m_selected
        // to the watch count, so Change then adds a new watch through Debug_ChangeWatch's past-end
        // branch.
        for (int i = 0; i <= int(watches.size()); ++i) {  // the last row is always empty
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            const std::string label =
                (i < int(watches.size()) ? watches[size_t(i)].expression : "") + "##w" + std::to_string(i);
            if (ImGui::Selectable(label.c_str(), m_selected == i, ImGuiSelectableFlags_SpanAllColumns)) {
                m_selected = i;
                if (i < int(watches.size())) m_expression = watches[size_t(i)].expression;
            }
            ImGui::TableNextColumn();
            if (i < int(watches.size())) ImGui::TextUnformatted(watches[size_t(i)].value.c_str());
        }
        ImGui::EndTable();
    }
    ImGui::SetNextItemWidth(-1);
    // m_focusExpression is true only on the form's first frame, so focus moves to the field once
    // rather than every frame.
    if (m_focusExpression) ImGui::SetKeyboardFocusHere();
    m_focusExpression = false;
    ImGui::InputText("##expression", &m_expression);
    bool changed = false;
    if (Dialog_Button("Add", "Add an expression to watch", 56, 22)) {
        Debug_AddWatch(m_expression);
        changed = true;
    }
    ImGui::SameLine();
    if (Dialog_Button("Change", "Change the selected watch expression", 56, 22)) {
        // With nothing selected the index is 0, which changes the first watch, or adds one when
        // the list is empty.
        Debug_ChangeWatch(size_t(std::max(m_selected, 0)), m_expression);
        changed = true;
    }
    ImGui::SameLine();
    if (Dialog_Button("Delete", "Delete the selected watch expression", 56, 22) ||
        (Dialog_KeyPressed(kVkDelete) && !ImGui::GetIO().WantTextInput)) {
        if (m_selected >= 0) Debug_DeleteWatch(size_t(m_selected));
        changed = true;
    }
    ImGui::SameLine();
    if (Dialog_Button("Clear", "Clear all watch expressions", 56, 22)) {
        // The list is emptied directly; no evaluation follows because no watches remain.
        watches.clear();
        m_selected = -1;
    }
    // Re-evaluates at once so an added or changed watch shows its value without waiting for a
    // step.
    if (changed) Debug_EvaluateWatches();
}

void CDebugForm::Tools() {
    ImGui::SetNextItemWidth(-70);
    ImGui::InputText("##code", &m_code);
    ImGui::SameLine();
    if (Dialog_Button("Execute", "Execute a piece of code", 62, 22)) {
        m_status = Debug_Execute(m_code) ? "" : "COMPILE ERROR";
        // Executed code may change variables, so the watch values are refreshed.
        Debug_EvaluateWatches();
    }
    ImGui::SetNextItemWidth(-70);
    ImGui::InputText("##speed", &m_speed);
    ImGui::SameLine();
    if (Dialog_Button("Speed", "Set the speed of the game", 62, 22))
        m_status = Debug_SetSpeed(m_speed) ? "" : "Please provide the new speed";
    if (Dialog_Button("Globals", "Show the most important global variables", 62, 22)) m_showGlobal = true;
    ImGui::SameLine();
    if (Dialog_Button("Instances", "Shows all the instances", 62, 22)) m_showInstances = true;
    ImGui::SameLine();
    if (Dialog_Button("Messages", nullptr, 62, 22)) m_showMessages = true;
    ImGui::SetNextItemWidth(-70);
    ImGui::InputText("##local", &m_local);
    ImGui::SameLine();
    // A name is added only when it is non-empty, not already open, and the count is below
    // kMaxLocalWindows, so the same answer never opens two windows.
    if (Dialog_Button("Locals", "Show the variables local to an instance", 62, 22) && !m_local.empty() &&
        m_locals.size() < kMaxLocalWindows &&
        std::find(m_locals.begin(), m_locals.end(), m_local) == m_locals.end())
        m_locals.push_back(m_local);
}

void CDebugForm::InfoWindows() {
    // The windows cascade from x = 300, and each local window sits 10 pixels to the right of the
    // one before.
    float x = 300;
    if (m_showGlobal) m_showGlobal = InfoWindow("Global Variables", Debug_GlobalText(), x, 10);
    if (m_showInstances) m_showInstances = InfoWindow("All Instances", Debug_InstancesText(), x + 20, 30);
    if (m_showMessages) {
        std::string text;
        for (const std::string& line : Debug_Messages()) text += line + "\n";
        m_showMessages = InfoWindow("Messages", text, x + 40, 50);
    }
    // A closed window is erased and i stays put, so the next window, now at i, is still drawn in
    // this frame.
    for (size_t i = 0; i < m_locals.size();) {
        if (InfoWindow("Local Variables for " + m_locals[i], Debug_LocalText(m_locals[i]),
                       x + 60 + 10 * float(i), 70))
            ++i;
        else
            m_locals.erase(m_locals.begin() + std::ptrdiff_t(i));
    }
}

bool CDebugForm::Frame() {
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(276, 400), ImGuiCond_Appearing);
    // The minimum size of 276 by 400 keeps the controls and the watch table from being squeezed.
    ImGui::SetNextWindowSizeConstraints(ImVec2(276, 400), ImVec2(4096, 4096));
    bool open = true;
    ImGui::Begin("Debug Information", &open, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
    Controls();
    WatchList();
    Tools();
    if (!m_status.empty()) ImGui::TextUnformatted(m_status.c_str());
    // An id of -1 is shown as an empty field in the status line.
    const int32_t mouse = Debug_MouseId();
    ImGui::Separator();
    ImGui::Text("%d fps   %d inst   mouse id: %s", RunState().fps, Instances::Count(),
                mouse >= 0 ? std::to_string(mouse).c_str() : "");
    ImGui::End();
    InfoWindows();
    if (!open) m_answer = EDebugAnswer::Stop;  // closing the window while paused ends the game
    // True once a control, a shortcut or closing the window has set an answer.
    return m_answer != EDebugAnswer::None;
}

//-----------------------------------------------------------------------------
// [SECTION] The pause
//-----------------------------------------------------------------------------
void Debug_WhilePaused() {
    // The form is static, so the watch selection, input texts and open information windows survive
    // from one pause to the next; Reset clears only the answer.
    static CDebugForm form;
    RRunState& run = RunState();
    // Evaluated once on entry so the window opens with current values.
    Debug_EvaluateWatches();
    // Step keeps the game paused, so the loop shows the window again. Restart and Run clear paused
    // and leave the loop. Stop, or no answer at all, also clears running.
    while (run.running && run.paused) {
        form.Reset();
        Dialog_Run(form);
        switch (form.Answer()) {
            case EDebugAnswer::Step:
                Debug_Step();
                break;
            case EDebugAnswer::Restart:
                // After the restart the room change is handled at once, and then the game resumes.
                GameRestart();
                HandleRoomChange();
                run.paused = false;
                break;
            case EDebugAnswer::Stop:
            case EDebugAnswer::None:
                run.running = false;
                run.paused = false;
                break;
            case EDebugAnswer::Run:
                run.paused = false;
                break;
        }
    }
}
