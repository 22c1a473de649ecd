// Dialog_Info: the game information window (F1, show_info, load_info).
//
// The stored rich text is shown with its fonts, sizes, colours, styles and
// paragraphs; its automatic colour is black on a light window colour and
// white on a dark one. The window takes
// the stored colour, caption, position and size; Esc or closing it ends it.
#pragma once

#include <string>
#include <string_view>

#include "core/RichText_Reader.h"
#include "runtime/Dialog_Main.h"
#include "runtime/Dialog_RichText.h"

class CInfoForm : public CDialogForm {
  public:
    void Prepare();
    const std::string& Text() const { return m_text; }
    const CRichLayout& Layout() const { return m_layout; }

    bool Frame() override;
    void Close() override {}
    std::string PlainText() const override { return m_text; }
    void TakeDefault() override {}
    void TakeAnswer(const RDialogAnswer&) override {}

  private:
    std::string m_text;
    CRichLayout m_layout;
};

void show_info();
// Replaces the stored text with the file's; false when it cannot be read.
bool load_info(const std::string& fname);
