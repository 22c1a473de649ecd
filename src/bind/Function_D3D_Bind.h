// Function_D3D_Bind: registers the 3D drawing and model built-ins (after the sound functions).
#pragma once

void RegisterD3DFunctions();
