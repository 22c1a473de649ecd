// Function_Primitive_Bind: registers the shape and primitive-builder built-ins
// (after merge_color, before the sprite drawing rows).
#pragma once

void RegisterPrimitiveFunctions();
