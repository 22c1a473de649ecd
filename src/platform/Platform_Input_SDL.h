// Platform_Input_SDL: the entry the SDL window's event pump calls for every
// event it takes off the queue (only units inside src/platform include this).
#pragma once

#include <SDL.h>

namespace platform {

// Translates a device event into RInputEvents for the sink; window events
// count only for the window `gameWindow`.
void Input_OnSDLEvent(const SDL_Event& e, Uint32 gameWindow);

}  // namespace platform
