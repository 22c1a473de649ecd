// Drives a form of the runner with injected input, as the modal loop would,
// without a window or a device.
#pragma once

#include <string>

#include "runtime/Dialog_Main.h"

class TFormDriver {
  public:
    explicit TFormDriver(CDialogForm& form);
    // One frame; true once the form has its answer.
    bool Step();
    // A key pressed and released (virtual-key code), with Ctrl or Alt held.
    bool Key(int vk, bool ctrl = false, bool alt = false);
    bool Type(const std::string& text);
    // Moves the mouse onto the button and clicks it; false when it is not shown.
    bool Click(const std::string& label);
    bool Shown(const std::string& label);
    // A left click at a point of the frame.
    void ClickAt(float x, float y);
    bool Done() const { return m_done; }

  private:
    bool Feed(int kind, int value);
    CDialogForm& m_form;
    bool m_done = false;
};
