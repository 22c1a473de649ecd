// Platform_LoadWindow: the small borderless window shown while a game loads.
//
// It shows a picture that the caller composes (image, bar) and nothing else;
// each Show also handles the window system's pending events so the desktop
// stays responsive during loading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class LoadWindow {
  public:
    virtual ~LoadWindow() = default;
    // A hidden window of w x h centred on the desktop, or null with `error` set.
    // `opacity` 0..1 blends the whole window with the desktop.
    static std::unique_ptr<LoadWindow> Create(int w, int h, double opacity, std::string& error);
    // Shows `pixels` (w x h as created, 0xAARRGGBB, rows from the top).
    virtual void Show(const uint32_t* pixels) = 0;
};

}  // namespace platform
