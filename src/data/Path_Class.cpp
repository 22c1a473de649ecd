/*
 * Reads and writes a path record: kind, closed flag, precision, then a point count and three reals
 * per point.
 */
#include "data/Path_Class.h"

#include "core/Support_Stream.h"

bool CPath::LoadFromStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    i_kind = s.ReadInteger();
    i_closed = s.ReadBoolean();
    i_precision = s.ReadInteger();
    i_count = s.ReadInteger();
    if (i_count < 0) return false;
    // 24 bytes per point: a count the stream cannot hold is a truncated record.
    if (uint64_t(i_count) * 24 > s.Remaining()) throw EStreamRead("path points");
    i_points.resize(size_t(i_count));
    for (RWayPoint& p : i_points) {
        p.x = s.ReadReal();
        p.y = s.ReadReal();
        p.speed = s.ReadReal();
    }
    return true;
}

void CPath::SaveToStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(i_kind);
    s.WriteBoolean(i_closed);
    s.WriteInteger(i_precision);
    // The count written is the vector's size, not i_count.
    s.WriteInteger(int32_t(i_points.size()));
    for (const RWayPoint& p : i_points) {
        s.WriteReal(p.x);
        s.WriteReal(p.y);
        s.WriteReal(p.speed);
    }
}
