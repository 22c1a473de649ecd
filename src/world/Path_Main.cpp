#include "world/Path_Main.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "data/DataNew_Main.h"
#include "world/Instance_Class.h"

// -----------------------------------------------------------------------------
// [SECTION] Geometry
namespace {
constexpr int32_t kMaxPrecision = 8;

RIntPoint Mix(const RIntPoint& a, const RIntPoint& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2, 0};
}
RIntPoint FromWay(const RWayPoint& w) {
    return {w.x, w.y, w.speed, 0};
}
double Dist2(const RIntPoint& a, const RIntPoint& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The quadratic curve from p towards r pulled by q, emitted in order; the
// depth is bounded by the precision and stops at control points 4 pixels apart.
void Subdivide(std::vector<RIntPoint>& out, int depth, const RIntPoint& p, const RIntPoint& q,
               const RIntPoint& r) {
    if (depth <= 0) return;
    const RIntPoint m{(p.x + 2 * q.x + r.x) / 4, (p.y + 2 * q.y + r.y) / 4,
                      (p.speed + 2 * q.speed + r.speed) / 4, 0};
    if (Dist2(p, q) > 16) Subdivide(out, depth - 1, p, Mix(p, q), m);
    out.push_back(m);
    if (Dist2(q, r) > 16) Subdivide(out, depth - 1, m, Mix(q, r), r);
}

void BuildStraight(const CPath& p, std::vector<RIntPoint>& out) {
    for (const RWayPoint& w : p.i_points) out.push_back(FromWay(w));
    if (p.i_closed && !p.i_points.empty()) out.push_back(out.front());
}

void BuildSmooth(const CPath& p, std::vector<RIntPoint>& out) {
    const size_t n = p.i_points.size();
    if (n == 0) return;
    auto at = [&](size_t k) { return FromWay(p.i_points[k % n]); };
    if (!p.i_closed) out.push_back(at(0));
    const size_t last = p.i_closed ? n : (n >= 2 ? n - 2 : 0);
    for (size_t k = 0; k < last; ++k) {
        Subdivide(out, p.i_precision, Mix(at(k), at(k + 1)), at(k + 1), Mix(at(k + 1), at(k + 2)));
    }
    if (p.i_closed) {
        if (!out.empty()) out.push_back(out.front());
    } else {
        out.push_back(at(n - 1));
    }
}
}  // namespace

void PathRebuild(CPath& p) {
    p.i_count = int32_t(p.i_points.size());
    p.i_kind = (p.i_kind == 1) ? 1 : 0;
    p.i_precision = std::clamp(p.i_precision, 0, kMaxPrecision);
    std::vector<RIntPoint>& out = p.i_intpoints;
    out.clear();
    if (p.i_kind == 1) {
        BuildSmooth(p, out);
    } else {
        BuildStraight(p, out);
    }
    for (size_t i = 1; i < out.size(); ++i) out[i].l = out[i - 1].l + std::sqrt(Dist2(out[i - 1], out[i]));
    p.i_intcount = int32_t(out.size());
    p.i_length = out.empty() ? 0 : out.back().l;
    p.i_perpercent = p.i_length > 0 ? 1 / (100 * p.i_length) : 0;
    // The segment table waits for its first reader.
    p.i_segments.clear();
    p.i_segmentsready = false;
    p.i_commonspeed = p.i_commonpace = 0;
}

namespace {
// The segment table of the polyline, the shared speed factor and the pace.
[[gnu::noinline]] void BuildSegments(const CPath& p) {
    const std::vector<RIntPoint>& out = p.i_intpoints;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<RPathSegment>& segs = p.i_segments;
    // The segments, then the end marker.
    segs.resize(out.size() >= 2 ? out.size() : 0);
    for (size_t i = 1; i < out.size(); ++i) {
        const RIntPoint &a = out[i - 1], &b = out[i];
        RPathSegment& s = segs[i - 1];
        s.from = a.l;
        s.to = i + 1 < out.size() ? b.l : kInf;
        const double inverse = b.l > a.l ? 1 / (b.l - a.l) : 0;
        s.x = a.x - out[0].x;
        s.y = a.y - out[0].y;
        s.dx = (b.x - a.x) * inverse;
        s.dy = (b.y - a.y) * inverse;
        s.speed = a.speed;
        s.dspeed = (b.speed - a.speed) * inverse;
    }
    if (!segs.empty()) segs.back() = {kInf, kInf};
    const bool common =
        !out.empty() && std::isfinite(p.i_length) &&
        std::all_of(out.begin(), out.end(), [&](const RIntPoint& q) { return q.speed == out[0].speed; });
    p.i_commonspeed = common && std::isfinite(out[0].speed) ? out[0].speed : 0;
    p.i_commonpace = p.i_commonspeed * p.i_perpercent;
    p.i_segmentsready = true;
}
void NeedSegments(const CPath& p) {
    if (!p.i_segmentsready) BuildSegments(p);
}
}  // namespace

namespace {
// The segment holding distance d (0 or more): the last one starting at or
// before d. `hint` and the segment after it are tried first; the distances
// along the polyline never decrease. The hint's checks are inlined into the
// step; the search, for a jump, is not.
[[gnu::noinline]] size_t SearchSegment(const std::vector<RPathSegment>& segs, double d) {
    auto it = std::upper_bound(segs.begin() + 1, segs.end() - 1, d,
                               [](double v, const RPathSegment& s) { return v < s.from; });
    return size_t(it - segs.begin()) - 1;
}
[[gnu::always_inline]] inline size_t SegmentAt(const std::vector<RPathSegment>& segs, double d,
                                               int32_t hint) {
    // The end marker holds no distance, so the hint may name the last segment
    // and still try the one after it.
    auto holds = [&](size_t k) { return d < segs[k].to && !(d < segs[k].from); };
    const size_t h = uint32_t(hint);  // a negative hint is out of range too
    if (h + 1 < segs.size()) {
        if (holds(h)) return h;
        if (holds(h + 1)) return h + 1;
    }
    return SearchSegment(segs, d);
}

// The offset from the first polyline point of the point at fraction t of the
// way, and the speed factor there; t is inside (0, 1) and the path has a length.
[[gnu::always_inline]] inline RWayPoint Inside(const CPath& p, double t, int32_t& segment) {
    const double d = t * p.i_length;
    const size_t k = SegmentAt(p.i_segments, d, segment);
    segment = int32_t(k);
    const RPathSegment& s = p.i_segments[k];
    const double along = d - s.from;
    return {s.x + s.dx * along, s.y + s.dy * along, s.speed + s.dspeed * along};
}

// Whether t is at or past the far end of a path with a length (its table built).
bool AtFarEnd(const CPath& p, double t) {
    return t >= 1 && !p.i_segments.empty() && p.i_length > 0;
}

// The same for any t (clamped to 0 ... 1); (0, 0, 100) without polyline points.
RWayPoint Along(const CPath& p, double t, int32_t& segment) {
    NeedSegments(p);
    const std::vector<RIntPoint>& pts = p.i_intpoints;
    if (pts.empty()) return {0, 0, 100};
    const RIntPoint &first = pts.front(), &last = pts.back();
    if (AtFarEnd(p, t)) return {last.x - first.x, last.y - first.y, last.speed};
    if (p.i_segments.empty() || !(p.i_length > 0) || !(t > 0)) return {0, 0, first.speed};
    return Inside(p, t, segment);
}
}  // namespace

RWayPoint PathPosition(const CPath& p, double t) {
    int32_t segment = 0;
    return PathPosition(p, t, segment);
}

RWayPoint PathPosition(const CPath& p, double t, int32_t& segment) {
    const RWayPoint o = Along(p, t, segment);
    if (p.i_intpoints.empty()) return o;
    // The far end is the last point itself, not first + (last - first), which
    // can miss it in the last bit.
    const RIntPoint &first = p.i_intpoints.front(), &last = p.i_intpoints.back();
    if (AtFarEnd(p, t)) return {last.x, last.y, last.speed};
    return {first.x + o.x, first.y + o.y, o.speed};
}

double PathSpeed(const CPath& p, double t, int32_t& segment) {
    NeedSegments(p);
    // A common factor comes out of any mix of two points unchanged: s + (s - s) * f is s for a finite f
    // and an s other than 0.
    return p.i_commonspeed != 0 ? p.i_commonspeed : PathPosition(p, t, segment).speed;
}

void PathCenter(const CPath& p, double& x, double& y) {
    double minx = 100000000, maxx = -100000000, miny = 100000000, maxy = -100000000;
    for (const RWayPoint& w : p.i_points) {
        minx = std::min(minx, w.x);
        maxx = std::max(maxx, w.x);
        miny = std::min(miny, w.y);
        maxy = std::max(maxy, w.y);
    }
    x = (minx + maxx) / 2;
    y = (miny + maxy) / 2;
}

// -----------------------------------------------------------------------------
// [SECTION] Edits
int32_t PathAddPoint(CPath& p, double x, double y, double speed) {
    p.i_points.push_back({x, y, speed});
    PathRebuild(p);
    return p.i_count - 1;
}

void PathInsertPoint(CPath& p, int32_t n, double x, double y, double speed) {
    if (n < 0 || n > int32_t(p.i_points.size())) return;
    p.i_points.insert(p.i_points.begin() + n, RWayPoint{x, y, speed});
    PathRebuild(p);
}

void PathChangePoint(CPath& p, int32_t n, double x, double y, double speed) {
    if (n < 0 || n >= int32_t(p.i_points.size())) return;
    p.i_points[size_t(n)] = {x, y, speed};
    PathRebuild(p);
}

void PathDeletePoint(CPath& p, int32_t n) {
    if (n < 0 || n >= int32_t(p.i_points.size())) return;
    p.i_points.erase(p.i_points.begin() + n);
    PathRebuild(p);
}

void PathClearPoints(CPath& p) {
    p.i_points.clear();
    PathRebuild(p);
}

void PathSetKind(CPath& p, int32_t kind) {
    p.i_kind = kind;
    PathRebuild(p);
}

void PathSetClosed(CPath& p, bool closed) {
    p.i_closed = closed;
    PathRebuild(p);
}

void PathSetPrecision(CPath& p, int32_t precision) {
    p.i_precision = precision;
    PathRebuild(p);
}

void PathAssign(CPath& to, const CPath& from) {
    if (&to == &from) return;
    to.i_kind = from.i_kind;
    to.i_closed = from.i_closed;
    to.i_precision = from.i_precision;
    to.i_points = from.i_points;
    PathRebuild(to);
}

void PathSetPoints(CPath& p, int32_t kind, bool closed, std::vector<RWayPoint> points) {
    p.i_kind = kind;
    p.i_closed = closed;
    p.i_points = std::move(points);
    PathRebuild(p);
}

// -----------------------------------------------------------------------------
// [SECTION] Transforms
namespace {
// Applies f(dx, dy) to every waypoint's offset from the centre.
template <class F>
void AboutCenter(CPath& p, F f) {
    double cx, cy;
    PathCenter(p, cx, cy);
    for (RWayPoint& w : p.i_points) {
        double dx = w.x - cx, dy = w.y - cy;
        f(dx, dy);
        w.x = cx + dx;
        w.y = cy + dy;
    }
    PathRebuild(p);
}

// Orient's work for a turn other than 0 (out of line: the step along an
// unturned path has no call but the move).
[[gnu::noinline]] void Turn(double& dx, double& dy, double degrees, double scale) {
    const double a = degrees * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double nx = (c * dx + s * dy) * scale;
    const double ny = (c * dy - s * dx) * scale;
    dx = nx;
    dy = ny;
}

// The offset (dx, dy) turned by `degrees` and multiplied by `scale`, as an
// instance on a path sees its path.
void Orient(double& dx, double& dy, double degrees, double scale) {
    if (degrees != 0) return Turn(dx, dy, degrees, scale);
    if (scale == 1) return;  // the usual case, with nothing to do
    dx *= scale;
    dy *= scale;
}
}  // namespace

void PathReverse(CPath& p) {
    std::reverse(p.i_points.begin(), p.i_points.end());
    PathRebuild(p);
}

void PathMirror(CPath& p) {
    AboutCenter(p, [](double& dx, double&) { dx = -dx; });
}

void PathFlip(CPath& p) {
    AboutCenter(p, [](double&, double& dy) { dy = -dy; });
}

void PathRotate(CPath& p, double angle) {
    AboutCenter(p, [angle](double& dx, double& dy) { Orient(dx, dy, angle, 1); });
}

void PathScale(CPath& p, double xscale, double yscale) {
    AboutCenter(p, [xscale, yscale](double& dx, double& dy) {
        dx *= xscale;
        dy *= yscale;
    });
}

void PathShift(CPath& p, double dx, double dy) {
    for (RWayPoint& w : p.i_points) {
        w.x += dx;
        w.y += dy;
    }
    PathRebuild(p);
}

void PathAppend(CPath& p, const CPath& other) {
    if (other.i_points.empty()) return;
    const std::vector<RWayPoint> copy = other.i_points;  // `other` may be `p`
    p.i_points.insert(p.i_points.end(), copy.begin(), copy.end());
    PathRebuild(p);
}

// -----------------------------------------------------------------------------
// [SECTION] Table
CPath* PathGet(int32_t ind) {
    return GameData().paths.Get(ind);
}

bool PreparePaths() {
    for (auto& p : GameData().paths.items) {
        if (p) PathRebuild(*p);
    }
    return true;
}

int32_t PathAdd() {
    auto p = std::make_unique<CPath>();
    PathRebuild(*p);
    return GameData().paths.Add(std::move(p), "path");
}

int32_t PathDuplicate(int32_t ind) {
    const CPath* from = PathGet(ind);
    if (!from) return -1;
    auto p = std::make_unique<CPath>();
    PathAssign(*p, *from);
    return GameData().paths.Add(std::move(p), "path");
}

bool PathAssignIndex(int32_t ind, int32_t from) {
    auto& table = GameData().paths;
    const CPath* src = PathGet(from);
    if (!src || ind < 0 || ind >= table.Count()) return false;
    auto& slot = table.items[size_t(ind)];
    if (!slot) slot = std::make_unique<CPath>();
    PathAssign(*slot, *src);
    return true;
}

bool PathDelete(int32_t ind) {
    auto& table = GameData().paths;
    if (!table.Exists(ind)) return false;
    table.items[size_t(ind)].reset();
    return true;
}

// -----------------------------------------------------------------------------
// [SECTION] Following
namespace {
// The path as an instance sees it: the offset of the point at `pos` from the
// path's first point, turned and scaled.
struct ROffset {
    double x, y;
};
ROffset Turned(const CInstance& inst, const RWayPoint& along) {
    ROffset o{along.x, along.y};
    Orient(o.x, o.y, inst.i_pathorientation, inst.i_pathscale);
    return o;
}
ROffset PathOffset(const CPath& p, CInstance& inst, double pos) {
    return Turned(inst, Along(p, pos, inst.i_pathsegment));
}

// The instance at offset `o` from its path's placement, facing the way it moved.
void Place(CInstance& inst, const ROffset& o) {
    inst.StepTo(o.x + inst.i_pathxstart, o.y + inst.i_pathystart);
}

// What happens at an end; `inst.i_pathposition` is 1 or more, or 0 or less.
// The end reached decides, so an exact 0 counts as the start.
void PathEndAction(const CPath& p, CInstance& inst) {
    double& pos = inst.i_pathposition;
    const bool atStart = pos < 1;
    switch (inst.i_pathend) {
        case 1:  // restart
            pos += atStart ? 1 : -1;
            break;
        case 2: {  // continue: the whole path moves on by its end-minus-start vector
            const ROffset o = PathOffset(p, inst, 1);
            const double sign = atStart ? -1 : 1;
            inst.i_pathxstart += sign * o.x;
            inst.i_pathystart += sign * o.y;
            pos -= sign;
            break;
        }
        case 3:  // reverse
            pos = atStart ? -pos : 2 - pos;
            inst.i_pathspeed = atStart ? std::fabs(inst.i_pathspeed) : -std::fabs(inst.i_pathspeed);
            break;
        default:  // stop
            pos = 1;
            inst.i_pathindex = -1;
            break;
    }
}
}  // namespace

void AssignPath(CInstance& inst, int32_t path, bool relative, double speed, double scale, double orientation,
                int32_t endaction) {
    inst.i_pathindex = path;
    if (path < 0) return;
    const CPath* p = PathGet(path);
    if (!p || !(p->i_length > 0)) {
        inst.i_pathindex = -1;
        return;
    }
    inst.i_pathspeed = speed;
    const double start = speed >= 0 ? 0 : 1;
    inst.i_pathposition = inst.i_pathpositionprevious = start;
    inst.i_pathscale = scale;
    if (scale < 0) {
        inst.i_pathindex = -1;
        return;
    }
    inst.i_pathorientation = orientation;
    inst.i_pathend = endaction;
    if (!relative) {
        const RWayPoint at = PathPosition(*p, start, inst.i_pathsegment);
        inst.SetPosition(at.x, at.y);
    }
    // The placement of the first point: a start at the far end keeps the
    // instance where it is rather than jumping by the path's extent.
    const ROffset o = PathOffset(*p, inst, start);
    inst.i_pathxstart = inst.i_x - o.x;
    inst.i_pathystart = inst.i_y - o.y;
}

namespace {
// The step past an end (or a position that is no number): the end action, then the placement.
[[gnu::noinline]] bool StepPastEnd(const CPath& p, CInstance& inst) {
    double& pos = inst.i_pathposition;
    if (!std::isfinite(pos)) pos = 1;
    PathEndAction(p, inst);
    Place(inst, PathOffset(p, inst, pos));
    return true;
}

// A step covering `pace` of the path per pixel of speed (the speed factor in
// percent over 100 times the length), then the move; true past an end. An
// instance that sees its path as it is (kTransformed false: no turn, scale 1)
// skips the division and the turn, which would change nothing.
template <bool kTransformed>
[[gnu::always_inline]] inline bool Step(const CPath& p, CInstance& inst, double pace) {
    double& pos = inst.i_pathposition;
    pos += kTransformed ? inst.i_pathspeed * pace / inst.i_pathscale : inst.i_pathspeed * pace;
    if (!(pos > 0 && pos < 1)) return StepPastEnd(p, inst);
    const RWayPoint o = Inside(p, pos, inst.i_pathsegment);
    Place(inst, kTransformed ? Turned(inst, o) : ROffset{o.x, o.y});
    return false;
}

// The step of an instance that sees its path turned or scaled.
[[gnu::noinline]] bool StepTransformed(const CPath& p, CInstance& inst, double pace) {
    return Step<true>(p, inst, pace);
}

[[gnu::always_inline]] inline bool StepPlain(const CPath& p, CInstance& inst, double pace) {
    if (inst.i_pathscale != 1 || inst.i_pathorientation != 0) [[unlikely]]
        return StepTransformed(p, inst, pace);
    return Step<false>(p, inst, pace);
}

// The step on a path whose speed factor changes along it: the factor at the position sets the pace.
[[gnu::noinline]] bool StepVaryingPace(const CPath& p, CInstance& inst) {
    if (!(p.i_length > 0)) return false;
    return StepPlain(p, inst, Along(p, inst.i_pathposition, inst.i_pathsegment).speed * p.i_perpercent);
}
}  // namespace

bool AdaptPath(CInstance& inst) {
    if (inst.i_pathspeed == 0) return false;
    const auto& paths = GameData().paths.items;
    const size_t index = uint32_t(inst.i_pathindex);  // a negative index is out of range too
    const CPath* p = index < paths.size() ? paths[index].get() : nullptr;
    if (!p) return false;
    // A path with one speed factor has its pace worked out (and a length) once
    // its segment table is built: the first step builds it.
    return p->i_commonpace != 0 ? StepPlain(*p, inst, p->i_commonpace) : StepVaryingPace(*p, inst);
}
