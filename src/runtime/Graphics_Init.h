// Graphics_Init: graphics start-up and shutdown, and the loading window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TBitmap32;
struct RGameSettings;
namespace platform {
class LoadWindow;
class Window;
}  // namespace platform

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
// progress handler. `withLabel` (debug mode) shows the step text also over a
// maker's own pictures (see Load_Form_Label_Visible).
void Install_Load_Window();
void ShowLoadForm(bool withLabel);
void HideLoadForm();

// Makes the window the loading picture is shown in; null (with `error`) when
// there is none. The default opens a window on the screen, and none in a
// headless run; tests install a recorder. An empty factory restores the default.
using LoadWindowFactory =
    std::function<std::unique_ptr<platform::LoadWindow>(int w, int h, double opacity, std::string& error)>;
void Set_Load_Window_Factory(LoadWindowFactory factory);
// Whether a factory other than the default is installed.
bool Load_Window_Factory_Installed();

// Whether the step text shows on the bar. Only with the bar; in debug mode on
// any picture, otherwise only on the built-in picture and bar, so that a
// maker's own pictures are shown as they were drawn.
bool Load_Form_Label_Visible(const RGameSettings& settings, bool debugMode);
// The loading picture for a progress: the image with the bar over it and, when
// `label` is not empty and the bar is shown, the label on the bar (exposed for
// tests; `settings` gives the stored pictures and switches).
std::unique_ptr<TBitmap32> Load_Form_Picture(const RGameSettings& settings, int percent,
                                             const std::string& label = {});
