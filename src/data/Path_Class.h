// Path_Class: a path resource (CPath). Path_Class.cpp holds the stored record;
// the derived points and the length are computed by world/Path_Main.
#pragma once

#include <cstdint>
#include <vector>

class CStream;

struct RWayPoint {
    double x = 0, y = 0, speed = 100;
    bool operator==(const RWayPoint&) const = default;
};

// A point of the derived polyline: `l` is the distance along it from its first point.
struct RIntPoint {
    double x = 0, y = 0, speed = 100, l = 0;
};

// A polyline segment as positions along the path read it: the part of the way
// from its `from` to its `to` (distances along the polyline) starts at (x, y),
// an offset from the polyline's first point, with speed factor `speed`; each
// changes by its d- value per pixel along the way. Eight doubles: a segment is
// one cache line and its index a shift.
struct RPathSegment {
    double from = 0, to = 0;
    double x = 0, y = 0, speed = 100;
    double dx = 0, dy = 0, dspeed = 0;  // 0 on a segment of no length
};

class CPath {
  public:
    static constexpr int kVersion = 530;

    int32_t i_kind = 0;  // 0 straight, 1 smooth
    bool i_closed = true;
    int32_t i_precision = 4;
    int32_t i_count = 0;
    std::vector<RWayPoint> i_points;

    // Derived from i_points by the path unit.
    std::vector<RIntPoint> i_intpoints;
    int32_t i_intcount = 0;
    double i_length = 0;
    // 1 / (100 * length): a speed factor (percent) times it is the share of
    // the path a pixel is.
    double i_perpercent = 0;

    // The segment table, built from the polyline by the path unit when a
    // position on the path is first asked for; every rebuild clears it (and
    // the ready flag), so a changed path is never read through an old table.
    // One per polyline segment, then an end marker whose `from` and `to` are
    // infinite: the last segment holds every distance past its start (its `to`
    // is infinite too), and the marker none (no entries at all with fewer than
    // two points).
    mutable std::vector<RPathSegment> i_segments;
    mutable bool i_segmentsready = false;
    // With the table: the speed factor of every polyline point when all share
    // one that is not 0 and the length is finite (any position then has it);
    // otherwise 0.
    mutable double i_commonspeed = 0;
    // i_commonspeed * i_perpercent.
    mutable double i_commonpace = 0;

    void Clear() { *this = CPath(); }
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
};
