// Function_Sprite_Bind: registers the sprite and background built-ins.
//
// The rows sit in three places of the function table: the two texture
// queries in the renderer block (after texture_set_priority), the draw
// functions after draw_primitive_end, and the resource functions at the head
// of the resource block.
#pragma once

#include <memory>

class TBitmap32;

void RegisterSpriteTextureFunctions();
void RegisterSpriteDrawFunctions();
void RegisterSpriteFunctions();

// How the *_from_surface functions read a surface rectangle (the surfaces
// unit installs it); null, or a null result, captures nothing.
using SurfaceCaptureHook = std::unique_ptr<TBitmap32> (*)(int id, int x, int y, int w, int h);
void SetSurfaceCaptureHook(SurfaceCaptureHook hook);
