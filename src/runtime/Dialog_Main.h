// Dialog_Main: how the runner's own forms are shown.
//
// A form draws itself with the toolkit one frame at a time. Dialog_Run shows
// it modally inside the game window, over the last frame of the game, until
// it has its answer. Without a device, or headless, the form prints its text
// to standard error and takes its default answer; an answer queued by a test
// (or by the command line) is taken in place of the default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Gui;
}

// One scripted answer: the button (0 = the form was closed) and the text typed.
struct RDialogAnswer {
    int button = 0;
    std::string text;
};

class CDialogForm {
  public:
    virtual ~CDialogForm() = default;
    // Draws one frame of the form; true once it has its answer.
    virtual bool Frame() = 0;
    // Closed by the window's close button or a quit request.
    virtual void Close() = 0;
    // The text printed when the form cannot be shown.
    virtual std::string PlainText() const = 0;
    virtual void TakeDefault() = 0;
    virtual void TakeAnswer(const RDialogAnswer& answer) = 0;
};

void Dialog_Run(CDialogForm& form);

void Dialog_QueueAnswer(RDialogAnswer answer);
void Dialog_ClearAnswers();
size_t Dialog_QueuedAnswers();

// The toolkit context the forms draw with (made on first use).
platform::Gui& Dialog_Gui();
// Before the device goes: the toolkit frees what it keeps on it.
void Dialog_ReleaseDevice();

// A button of a form, with its hint shown while the mouse rests on it; true
// when clicked. Its centre is remembered by label, for tests that click it.
bool Dialog_Button(const std::string& label, const char* hint = nullptr, float w = 80, float h = 25);
// A line of a list or menu, remembered the same way; true when clicked.
bool Dialog_Item(const std::string& label);
bool Dialog_ButtonCentre(const std::string& label, float& x, float& y);
// A colour of the game (BGR) as the toolkit's, opaque; and black or white, whichever reads on it.
uint32_t Dialog_Colour(int32_t bgr);
uint32_t Dialog_TextOn(int32_t bgr);
// True when a key (virtual-key code) went down in this frame.
bool Dialog_KeyPressed(int vk);
