// Path_Draw: paths and planning grids drawn with the primitive shapes, in the current drawing state.
#pragma once

#include <cstdint>

class CPath;
class CGrid;

// A path as line strips in the drawing colour, one point every 4 pixels of its length (at most
// kMaxPathDrawPoints); `absolute` draws it where it lies, else moved so that it starts at (x, y).
constexpr int32_t kMaxPathDrawPoints = 100000;
void PathDraw(const CPath& p, double x, double y, bool absolute);

// Every cell of the grid as a filled rectangle: red when blocked, green when free.
void GridDraw(const CGrid& g);
