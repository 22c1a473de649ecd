// Function_Clipboard: the text clipboard behind the clipboard_ functions.
//
// With a game window the window's own clipboard is used (the system clipboard
// for a real window); without one (tools, tests, before the window exists) an
// in-process clipboard that lives as long as the program.
#pragma once

#include <string>

bool ClipboardHasText();
std::string ClipboardGetText();
void ClipboardSetText(const std::string& text);
