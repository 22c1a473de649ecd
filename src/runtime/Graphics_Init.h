// Graphics_Init: graphics start-up and shutdown, and the loading window.
#pragma once

#include <cstdint>
#include <memory>

class TBitmap32;
struct RGameSettings;
namespace platform {
class Window;
}

// Preparation's "Preparing graphics": the game window (headless: the offscreen
// stand-in) with the game's window settings, the device, and the textures of
// every background and sprite. False (after the message) aborts the start.
bool Init_Graphics();
// Releases the device and the window (shutdown).
void Free_Graphics();
// The game window, null before Init_Graphics.
platform::Window* Graphics_Game_Window();

// The loading window: shown by the first progress report after the settings
// are read, updated by every report, hidden by HideLoadForm. Installs the
// progress handler; headless runs never call it.
void Install_Load_Window();
void ShowLoadForm(bool withLabel);
void HideLoadForm();

// The loading picture for a progress: the image with the bar over it
// (exposed for tests; `settings` gives the stored pictures and switches).
std::unique_ptr<TBitmap32> Load_Form_Picture(const RGameSettings& settings, int percent);
