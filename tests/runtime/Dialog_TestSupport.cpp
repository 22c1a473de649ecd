/*
 * Runs a dialog form one frame at a time against the shared GUI and feeds it keys, characters and
 * clicks. Each input is queued with Dialog_Gui().Feed and followed by a Step, so the form sees it
 * in a frame of its own. m_done latches once the form's Frame() returns true.
 */
#include "Dialog_TestSupport.h"

#include "platform/Platform_Gui.h"
#include "platform/Platform_Input.h"

using platform::EInputKind;

TFormDriver::TFormDriver(CDialogForm& form) : m_form(form) {
    // Two frames: the form lays itself out before input reaches it.
    Step();
    Step();
}

bool TFormDriver::Step() {
    platform::Gui& gui = Dialog_Gui();
    // The frame size and time step are fixed, so every frame of a run lays out the same.
    gui.BeginFrame(640, 480, 1.0f / 60);
    // The OR keeps m_done latched, so a later false frame cannot undo an earlier answer. Frame()
    // is called first, so the form still runs after it is done.
    m_done = m_form.Frame() || m_done;
    gui.EndFrame();
    return m_done;
}

bool TFormDriver::Feed(int kind, int value) {
    Dialog_Gui().Feed({static_cast<EInputKind>(kind), value});
    return Step();
}

bool TFormDriver::Key(int vk, bool ctrl, bool alt) {
    // 17 and 18 go down before the key and come up after it, in reverse order, so the key arrives
    // with the modifier held. Each Feed runs a frame of its own.
    if (ctrl) Feed(int(EInputKind::KeyDown), 17);
    if (alt) Feed(int(EInputKind::KeyDown), 18);
    Feed(int(EInputKind::KeyDown), vk);
    Feed(int(EInputKind::KeyUp), vk);
    if (alt) Feed(int(EInputKind::KeyUp), 18);
    if (ctrl) Feed(int(EInputKind::KeyUp), 17);
    return m_done;
}

bool TFormDriver::Type(const std::string& text) {
    // All characters are queued first and reach the form in a single frame.
    for (char c : text) Dialog_Gui().Feed({EInputKind::Char, static_cast<unsigned char>(c)});
    return Step();
}

bool TFormDriver::Shown(const std::string& label) {
    float x = 0, y = 0;
    return Dialog_ButtonCentre(label, x, y);
}

bool TFormDriver::Click(const std::string& label) {
    float x = 0, y = 0;
    if (!Dialog_ButtonCentre(label, x, y)) return false;
    ClickAt(x, y);
    return true;
}

void TFormDriver::ClickAt(float x, float y) {
    // A frame runs after the move so the button sees the hover before the press. The pointer is
    // then parked off the frame and one more frame runs, so nothing stays hovered.
    Dialog_Gui().SetMouse(x, y);
    Step();
    Feed(int(EInputKind::ButtonDown), 1);
    Feed(int(EInputKind::ButtonUp), 1);
    Dialog_Gui().SetMouse(-100, -100);
    Step();
}
