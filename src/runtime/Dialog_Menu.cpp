/*
 * Builds a popup menu from a "|"-separated text and returns the number of the chosen item.
 * show_menu and show_menu_pos turn their position into game-window coordinates. ShowMenu prepares
 * the shared form and runs it. Frame draws the items each frame until one is chosen or the menu is
 * dismissed. Frame, PlainText and TakeAnswer all number items the same way, skipping "-"
 * separators, so answer n, printed line n-1 and item n-1 are the same item.
 */
#include "runtime/Dialog_Menu.h"

#include <imgui.h>

#include "graphics/Graphics_Main.h"
#include "platform/Window.h"
#include "runtime/IO_Main.h"

namespace {
constexpr int kVkEscape = 27;
constexpr size_t kMaxItems = 4096;  // a longer menu could not be shown anyway
}  // namespace

std::vector<std::string> MenuItems(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    // "a||b" gives "a", "" and "b"; an empty text gives one empty item; past 4096 items the rest
    // of the text is dropped.
    while (items.size() < kMaxItems) {
        const size_t bar = text.find('|', start);
        items.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return items;
}

void CMenuForm::Prepare(const std::string& text, float x, float y, int def) {
    m_items = MenuItems(text);
    m_x = x;
    m_y = y;
    // The default is also the result until something is chosen.
    m_default = m_result = def;
}

int CMenuForm::Numbered() const {
    int n = 0;
    for (const std::string& item : m_items) n += item != "-";
    return n;
}

std::string CMenuForm::PlainText() const {
    std::string out;
    int n = 0;
    for (const std::string& item : m_items)
        out += item == "-" ? std::string("  ----\n") : "  " + std::to_string(n++) + ": " + item + "\n";
    return out;
}

void CMenuForm::TakeAnswer(const RDialogAnswer& answer) {
    // With items a|-|b, Numbered is 2: button 2 gives 1 (b), while button 3 or 0 gives the
    // default.
    m_result = answer.button >= 1 && answer.button <= Numbered() ? answer.button - 1 : m_default;
}

bool CMenuForm::Frame() {
    ImGui::SetNextWindowPos(ImVec2(m_x, m_y), ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
    ImGui::Begin("##menu", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
    int chosen = -1, n = 0;
    for (const std::string& item : m_items) {
        if (item == "-") {
            ImGui::Separator();
            continue;
        }
        // The ## suffix with the item's number keeps items with equal text apart; the spot is
        // remembered under this full label.
        if (Dialog_Item(item + "##" + std::to_string(n))) chosen = n;
        ++n;
    }
    // A click outside the menu dismisses it.
    const bool outside = ImGui::IsMouseClicked(0) && !ImGui::IsWindowHovered();
    ImGui::End();
    if (chosen >= 0) {
        m_result = chosen;
        return true;
    }
    if (outside || Dialog_KeyPressed(kVkEscape)) {
        m_result = m_default;
        return true;
    }
    return false;
}

namespace {
int ShowMenu(const std::string& text, float x, float y, int def) {
    // One form for all menus; Prepare replaces its items each time.
    static CMenuForm form;
    form.Prepare(text, x, y, def);
    Dialog_Run(form);
    io_clear();
    return form.Result();
}
}  // namespace

int show_menu(const std::string& text, int def) {
    // Without a window the menu opens at 0, 0.
    int x = 0, y = 0;
    platform::Window* window = GR_Window();
    if (window) {
        window->GetMouseGlobal(x, y);
        const platform::RWindowRect client = window->GetClientRect();
        x -= client.x;
        y -= client.y;
    }
    return ShowMenu(text, float(x), float(y), def);
}

int show_menu_pos(int x, int y, const std::string& text, int def) {
    // The position is on the screen; the menu is drawn inside the game window.
    platform::Window* window = GR_Window();
    if (window) {
        const platform::RWindowRect client = window->GetClientRect();
        x -= client.x;
        y -= client.y;
    }
    return ShowMenu(text, float(x), float(y), def);
}
