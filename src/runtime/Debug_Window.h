// Debug_Window: the debug window of a game run in debug mode, drawn with the toolkit inside the game
// window.
//
// The game runs with the window closed; Ctrl+Alt+P (or Pause in the window) pauses it and shows the
// window over the last frame: Run (Ctrl+Alt+R) resumes, Step (Ctrl+Alt+S) takes one step and shows the
// window again, Restart (Ctrl+Alt+N) restarts and resumes, Stop or closing the window ends the game. The
// window holds the watch list with its values, the code to execute, the room speed, the status line
// (fps, instance count, the instance under the mouse) and opens the information windows (global
// variables, the locals of up to kMaxLocalWindows instances, all instances, messages). Headless, the
// window prints the watches and takes Run.
#pragma once

#include <string>
#include <vector>

#include "runtime/Dialog_Main.h"

enum class EDebugAnswer { None, Run, Step, Restart, Stop };

class CDebugForm : public CDialogForm {
  public:
    EDebugAnswer Answer() const { return m_answer; }
    // Before the window is shown again: no answer yet.
    void Reset() { m_answer = EDebugAnswer::None; }

    bool Frame() override;
    void Close() override { m_answer = EDebugAnswer::Stop; }
    std::string PlainText() const override;
    void TakeDefault() override { m_answer = EDebugAnswer::Run; }
    // Buttons: 1 run, 2 step, 3 restart, 4 stop.
    void TakeAnswer(const RDialogAnswer& answer) override;

  private:
    void Controls();
    void WatchList();
    void Tools();
    void InfoWindows();

    EDebugAnswer m_answer = EDebugAnswer::None;
    std::string m_expression, m_code, m_speed, m_local, m_status;
    int m_selected = -1;
    bool m_focusExpression = true;
    bool m_showGlobal = false, m_showInstances = false, m_showMessages = false;
    std::vector<std::string> m_locals;  // open local-variable windows, by the answer that named them
};

// While the game is paused in debug mode: the window until the game runs again or ends.
void Debug_WhilePaused();
