// Function_Graphics_Bind: registers the display, screen, drawing-state, texture
// and colour built-ins of the renderer core.
#pragma once

void RegisterGraphicsFunctions();
