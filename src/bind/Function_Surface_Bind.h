// Function_Surface_Bind: registers the surface built-ins (surface_create ...
// surface_copy_part, after the text functions) and gives the sprite and
// background functions their way of reading surfaces.
#pragma once

void RegisterSurfaceFunctions();
