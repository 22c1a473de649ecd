// Dialog_Error: the error form that run-time and compile errors of game code
// are shown in.
//
// One form for the whole run: its memo keeps every error shown until the
// player clears it. Ignore is offered for errors the game can survive; Abort
// is the default (Enter, Esc, and closing the window all abort).
#pragma once

#include <string>

#include "runtime/Dialog_Main.h"

class CErrorForm : public CDialogForm {
  public:
    enum EResult { Abort = 0, Ignore = 1 };
    static constexpr int kRuleLength = 43;

    // Appends the error to the memo and prepares a show.
    void Prepare(const std::string& text, bool allowIgnore);
    const std::string& Memo() const { return m_memo; }
    EResult Result() const { return m_result; }

    bool Frame() override;
    void Close() override { m_result = Abort; }
    std::string PlainText() const override { return m_shown; }
    void TakeDefault() override { m_result = Abort; }
    void TakeAnswer(const RDialogAnswer& answer) override;

  private:
    void Copy() const;

    std::string m_memo;
    std::string m_shown;  // the part appended by the last Prepare
    bool m_allowIgnore = false;
    bool m_scrollToEnd = false;
    EResult m_result = Abort;
};

CErrorForm& ErrorForm();
// The error routine's dialog: true when the player aborts.
bool Dialog_ShowErrorForm(const std::string& text, bool allowIgnore);
