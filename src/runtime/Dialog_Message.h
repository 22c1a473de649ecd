// Dialog_Message: the message box behind show_message, show_question,
// show_message_ext, get_integer and get_string, and its message_* settings.
//
// Three buttons (left, centre, right), shown when their text is not empty; an
// "&" marks a button's short key (the character after the last one). An input
// field is shown for the input dialogs; whatever closes them, the answer is
// the field's text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/Dialog_Main.h"

// The settings the message_* functions change; colours are the game's BGR.
struct RMessageSettings {
    int left = -1, top = -1;      // below 0: centred
    int width = -1, height = -1;  // below 1: automatic
    bool caption = false;
    std::string captionText;
    double alpha = 1.0;
    int32_t textColor = 0xFFFFFF, buttonColor = 0xFFFFFF, inputTextColor = 0xFFFFFF;
    int32_t mouseColor = 0xFFFFFF, inputColor = 3947580;
    int textSize = 8, buttonSize = 8, inputSize = 8;
    int background = -1;    // background resource drawn stretched over the box; -1 none
    int buttonSprite = -1;  // sprite whose images 0, 1, 2 are the buttons (normal, mouse over, pressed)
};
RMessageSettings& MessageSettings();

// The message_* functions. Fonts: 0 text, 1 buttons, 2 input; a negative size
// or colour leaves it (font names, styles and character sets are taken but
// the toolkit draws with its own font).
void MessageFont(int which, double size, int32_t color);
void MessageAlpha(double alpha);
void MessageMouseColor(int32_t color);
void MessageInputColor(int32_t color);
void MessagePosition(int x, int y);
void MessageSize(int w, int h);
void MessageCaption(bool show, const std::string& text);
// False (the setting unchanged) when there is no such resource.
bool MessageBackground(int back);
bool MessageButton(int sprite);

// "#" is a line break, "\#" a "#".
std::string MessageText(const std::string& text);
// The short key of a button text: the character after its last "&", 0 for none.
char MessageShortKey(const std::string& text);

class CMessageForm : public CDialogForm {
  public:
    void Prepare(const std::string& text, const std::array<std::string, 3>& buttons, bool input,
                 const std::string& initial);
    int Button() const { return m_button; }
    const std::string& Input() const { return m_input; }

    bool Frame() override;
    void Close() override { m_button = 0; }
    std::string PlainText() const override { return m_text; }
    void TakeDefault() override;
    void TakeAnswer(const RDialogAnswer& answer) override;

  private:
    int FirstButton() const;
    int KeyChoice() const;

    std::string m_text;
    std::array<std::string, 3> m_buttons;
    bool m_hasInput = false;
    std::string m_input;
    bool m_focusInput = false;
    int m_button = 0;
};

CMessageForm& MessageForm();

// The script functions (texts already converted from numbers where needed).
void show_message(const std::string& text);
bool show_question(const std::string& text);
int show_message_ext(const std::string& text, const std::string& b1, const std::string& b2,
                     const std::string& b3);
std::string get_string(const std::string& text, const std::string& def);
int64_t get_integer(const std::string& text, double def);
