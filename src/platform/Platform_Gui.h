// Platform_Gui: the immediate-mode toolkit behind the runner's own windows
// (dialogs, tables, the debug window).
//
// One toolkit context fed with the engine's input events (virtual keys, UTF-16
// characters, buttons) and a mouse position, and a small renderer that draws
// the toolkit's triangle lists on our Device. The toolkit itself needs no
// device: tests build frames with injected events and never draw.
#pragma once

#include <memory>
#include <string_view>

#include "platform/Device.h"
#include "platform/Platform_Input.h"

struct ImGuiContext;
struct ImFont;

namespace platform {

class Gui {
  public:
    Gui();
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // Hands one engine input event to the toolkit (keys, characters, buttons, wheel).
    void Feed(const RInputEvent& e);
    // The mouse in the coordinates the frame is drawn in.
    void SetMouse(float x, float y);
    // Opens a frame of w x h pixels, dt seconds after the last one; the
    // toolkit's calls of this frame go to this context.
    void BeginFrame(int w, int h, float dt);
    // Closes the frame (its triangle lists are then ready to draw).
    void EndFrame();
    // Draws the closed frame onto the device's back buffer at (0, 0); the
    // device's render state, viewport and transforms are left changed.
    void Render(Device& device);
    // Frees the font texture while its device still exists (before the device goes); the next Render
    // makes it again.
    void ReleaseTextures();

    // The face for text of a font family and style: a sans, serif or fixed-pitch system face loaded at
    // kFacePixels pixels (callers scale it), or the toolkit's own font when the system has none.
    ImFont* Face(std::string_view family, bool bold, bool italic) const;
    static constexpr float kFacePixels = 24.0f;

  private:
    ImGuiContext* m_context = nullptr;
    ImFont* m_default_face = nullptr;
    ImFont* m_faces[3][4] = {};  // sans, serif, fixed pitch x regular, bold, italic, bold italic
    Device* m_font_device = nullptr;
    TextureHandle m_font_texture = 0;
};

}  // namespace platform
