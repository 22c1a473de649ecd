// Function_Tile_Bind: the tile functions (renderer block, after the surfaces).
#pragma once

void RegisterTileFunctions();
