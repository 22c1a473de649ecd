// Dialog_Chooser: the colour, file and folder choosers.
//
// Each is a small form in the game window: a caption, the field (a colour
// picker, or a path typed with the names of the folder shown below it), OK and
// Cancel. Enter is OK, Esc and closing the window cancel. Shown without a
// device, each takes OK with what it was opened on: the default colour, the
// initial file name (nothing when there is none) or the folder.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Dialog_Main.h"

class CChooserForm : public CDialogForm {
  public:
    enum EKind { Color, OpenFile, SaveFile, Folder };
    void Prepare(EKind kind, const std::string& caption, const std::string& initial, int32_t color);
    bool Accepted() const { return m_accepted; }
    const std::string& Path() const { return m_path; }
    int32_t ColorValue() const { return m_color; }

    bool Frame() override;
    void Close() override { m_accepted = false; }
    std::string PlainText() const override;
    void TakeDefault() override;
    void TakeAnswer(const RDialogAnswer& answer) override;

  private:
    void ListFolder();

    EKind m_kind = Color;
    std::string m_caption, m_path;
    int32_t m_color = 0;
    bool m_accepted = false, m_focus = false;
};

// A path as the choosers return it: absolute, against the current directory.
std::string ChooserAbsolute(const std::string& path);

int32_t get_color(int32_t defcol);
std::string get_open_filename(const std::string& filter, const std::string& fname);
std::string get_save_filename(const std::string& filter, const std::string& fname);
std::string get_directory(const std::string& dname);
std::string get_directory_alt(const std::string& caption, const std::string& root);
