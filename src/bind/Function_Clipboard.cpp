/*
 * Reads and writes clipboard text through the game window when GR_Window returns one, and
 * otherwise through a static string that persists between calls. The three clipboard script
 * built-ins are registered over these routines.
 */
#include "bind/Function_Clipboard.h"

#include "bind/Function_Register.h"
#include "bind/Function_Support.h"
#include "graphics/Graphics_Main.h"
#include "platform/Window.h"

namespace {
std::string& InProcessClipboard() {
    static std::string text;
    return text;
}
}  // namespace

std::string ClipboardGetText() {
    if (platform::Window* w = GR_Window()) return w->GetClipboard();
    return InProcessClipboard();
}

void ClipboardSetText(const std::string& text) {
    if (platform::Window* w = GR_Window())
        w->SetClipboard(text);
    else
        InProcessClipboard() = text;
}

bool ClipboardHasText() {
    // An empty string counts as no text, so after setting "" this reports false.
    return !ClipboardGetText().empty();
}

void RegisterClipboardFunctions() {
    AddFunctions({
        {"clipboard_has_text", [](RValue& r, RInst, RInst, int, RArgs) { r.SetReal(ClipboardHasText()); }, 0},
        {"clipboard_get_text", [](RValue& r, RInst, RInst, int, RArgs) { r.SetString(ClipboardGetText()); },
         0},
        {"clipboard_set_text",
         [](RValue&, RInst, RInst, int, RArgs a) { ClipboardSetText(std::string(ArgText(a, 0))); }, 1},
    });
}
