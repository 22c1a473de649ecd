// Path_Main: the geometry of paths and instances following them.
//
// [SECTION] Geometry   - the polyline and its length, positions along it
// [SECTION] Edits      - waypoint edits and settings; each rebuilds the polyline
// [SECTION] Transforms - reverse, mirror, flip, rotate, scale, shift, append
// [SECTION] Table      - the game's path table at run time
// [SECTION] Following  - starting a path and one step along it
//
// Every routine that changes waypoints or settings rebuilds the polyline and
// the length at once, so both always match the waypoints.
#pragma once

#include <cstdint>
#include <vector>

#include "data/Path_Class.h"

class CInstance;

// -----------------------------------------------------------------------------
// [SECTION] Geometry
// Rebuilds the polyline (straight or smooth, open or closed) and the length.
void PathRebuild(CPath& p);
// The point and speed factor at fraction t (clamped to 0 ... 1) of the way;
// (0, 0, 100) without polyline points.
RWayPoint PathPosition(const CPath& p, double t);
// The same, with `segment` remembering where the last position was found: a
// position on that polyline segment or the next one is found without a
// search. Any value is accepted (after an edit of the path it only costs one
// search), so a caller may keep it across path changes.
RWayPoint PathPosition(const CPath& p, double t, int32_t& segment);
// PathPosition(p, t, segment).speed, without a search when the path has one
// common speed factor.
double PathSpeed(const CPath& p, double t, int32_t& segment);
// The middle of the waypoints' bounding box.
void PathCenter(const CPath& p, double& x, double& y);

// -----------------------------------------------------------------------------
// [SECTION] Edits
int32_t PathAddPoint(CPath& p, double x, double y, double speed);
// n in 0 ... count; otherwise nothing.
void PathInsertPoint(CPath& p, int32_t n, double x, double y, double speed);
// n in 0 ... count - 1; otherwise nothing.
void PathChangePoint(CPath& p, int32_t n, double x, double y, double speed);
void PathDeletePoint(CPath& p, int32_t n);
void PathClearPoints(CPath& p);
// Kinds other than 0 and 1 become 0; the precision is clamped to 0 ... 8.
void PathSetKind(CPath& p, int32_t kind);
void PathSetClosed(CPath& p, bool closed);
void PathSetPrecision(CPath& p, int32_t precision);
// Copies kind, closed, precision and waypoints.
void PathAssign(CPath& to, const CPath& from);
// Replaces kind, closed and every waypoint at once (one rebuild for a whole list).
void PathSetPoints(CPath& p, int32_t kind, bool closed, std::vector<RWayPoint> points);

// -----------------------------------------------------------------------------
// [SECTION] Transforms (about the centre)
void PathReverse(CPath& p);
void PathMirror(CPath& p);
void PathFlip(CPath& p);
// Counter-clockwise on the screen for a positive angle (degrees).
void PathRotate(CPath& p, double angle);
void PathScale(CPath& p, double xscale, double yscale);
void PathShift(CPath& p, double dx, double dy);
// Adds copies of the other path's waypoints after the path's own.
void PathAppend(CPath& p, const CPath& other);

// -----------------------------------------------------------------------------
// [SECTION] Table (GameData().paths)
CPath* PathGet(int32_t ind);
// Rebuilds every loaded path (once the game is loaded). Always true.
bool PreparePaths();
// The index of a new empty path.
int32_t PathAdd();
// The index of a new copy; -1 when the path is missing.
int32_t PathDuplicate(int32_t ind);
// Copies path `from` into slot `ind`, making the slot's path when it is empty;
// false when `from` is missing or `ind` is outside the table.
bool PathAssignIndex(int32_t ind, int32_t from);
// False when the path is missing.
bool PathDelete(int32_t ind);

// -----------------------------------------------------------------------------
// [SECTION] Following
// Starts the instance on a path; a missing or empty path, a negative index or
// a negative scale leave it following none.
void AssignPath(CInstance& inst, int32_t path, bool relative, double speed, double scale, double orientation,
                int32_t endaction);
// One step along the instance's path; true when the end was reached.
bool AdaptPath(CInstance& inst);
