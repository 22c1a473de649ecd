// Platform_Dialog: the plain message box of start-up and loading failures.
#pragma once

#include <string>

// When headless, message boxes only print; otherwise they also show a window
// (when a display is present). Every message goes to standard error as well.
void Platform_SetHeadless(bool headless);
bool Platform_IsHeadless();
void Platform_ShowMessage(const std::string& title, const std::string& text);
