// Dialog_Menu: the popup menu of show_menu and show_menu_pos.
//
// The items are separated by "|"; an item "-" is a separator line and takes no
// number, the others are numbered from 0. Clicking an item chooses it; Esc, a
// click outside or closing the window dismisses the menu. Headless, and for a
// queued answer, button n chooses item n - 1 and 0 dismisses it.
#pragma once

#include <string>
#include <vector>

#include "runtime/Dialog_Main.h"

// The items of a menu text, separators kept as "-".
std::vector<std::string> MenuItems(const std::string& text);

class CMenuForm : public CDialogForm {
  public:
    void Prepare(const std::string& text, float x, float y, int def);
    int Result() const { return m_result; }

    bool Frame() override;
    void Close() override { m_result = m_default; }
    std::string PlainText() const override;
    void TakeDefault() override { m_result = m_default; }
    void TakeAnswer(const RDialogAnswer& answer) override;

  private:
    int Numbered() const;

    std::vector<std::string> m_items;
    float m_x = 0, m_y = 0;
    int m_default = 0, m_result = 0;
};

int show_menu(const std::string& text, int def);
int show_menu_pos(int x, int y, const std::string& text, int def);
