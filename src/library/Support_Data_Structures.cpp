// Support_Data_Structures
//
// [SECTION] Comparison, precision, random draws
// [SECTION] Text form
// [SECTION] Stack
// [SECTION] Queue
// [SECTION] List
// [SECTION] Map
// [SECTION] Priority queue
// [SECTION] Grid
// [SECTION] Tables
#include "library/Support_Data_Structures.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "core/Support_Stream.h"

//-----------------------------------------------------------------------------
// [SECTION] Comparison, precision, random draws
//-----------------------------------------------------------------------------
namespace {
// Tolerance for real equality in DS_Compare and StrictlyOrdered. DS_SetPrecision stores the
// magnitude, so it is never negative. A value of 0 switches CompareReals to a relative tolerance.
double g_precision = 0.00000001;

// The fixed seed makes shuffles repeat from run to run until SetDataStructureRandom installs
// another generator. n must be at least 1, since the modulo by 0 is undefined; both shuffles
// guarantee this before drawing.
int32_t DefaultRandom(int32_t n) {
    static std::minstd_rand gen(1);
    return static_cast<int32_t>(gen() % static_cast<uint32_t>(n));
}
TDSRandom g_random = DefaultRandom;

// Clamps whatever the installed generator returns. A result of n or -1 becomes 0, so the swaps in
// the shuffles always index inside the container.
int32_t Draw(int32_t n) {
    const int32_t r = g_random(n);
    return r >= 0 && r < n ? r : 0;  // a foreign generator never indexes outside
}

// One shared default value, handed back by reference whenever an accessor has nothing to return.
// Its static lifetime keeps those references valid after the call.
const RValue& Zero() {
    static const RValue zero;
    return zero;
}
}  // namespace

namespace {
// With the default precision 1e-8, comparing 1.0 with 1.000000005 gives 0, because the gap of 5e-9
// is within the tolerance.
int CompareReals(double a, double b) {
    double tolerance = g_precision;
    // In relative mode the tolerance is 1e-12 of the smaller magnitude, floored at 1e-12. For 1e6
    // and 1e6+1e-7 it is 1e-6, so the two compare equal. The floor makes 0 and 1e-13 equal too.
    if (tolerance == 0) tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    if (std::fabs(a - b) <= tolerance) return 0;
    return a < b ? -1 : 1;
}
}  // namespace

int DS_Compare(const RValue& a, const RValue& b) {
    if (a.IsReal() && b.IsReal()) return CompareReals(a.val, b.val);
    if (a.IsString() && b.IsString()) {
        // The result is squeezed to -1/0/1 because Sort and Extreme test for exactly -1 or 1.
        const int c = CompareUtf16Order(a.Text(), b.Text());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Reached when the kinds differ: a real first argument sorts before the other; otherwise the
    // result is 1.
    return a.IsReal() ? -1 : 1;
}

void DS_SetPrecision(double p) {
    g_precision = std::fabs(p);
}
double DS_Precision() {
    return g_precision;
}

void SetDataStructureRandom(TDSRandom draw) {
    // A null pointer restores the default, so g_random is never null when Draw calls it.
    g_random = draw ? draw : DefaultRandom;
}

//-----------------------------------------------------------------------------
// [SECTION] Text form
//-----------------------------------------------------------------------------
// Reading never throws: every read is preceded by a check of the bytes left,
// and a count is trusted only when the bytes for that many entries are there,
// so hostile text cannot make us allocate more than it is long.
namespace {
// Each kind's id is the first integer of its text, so Open rejects text written by another kind.
enum : int32_t {
    kStackId = 101,
    kQueueId = 201,
    kListId = 301,
    kMapId = 401,
    kPriorityId = 501,
    kGridId = 601,
};
// The smallest encoding of one value. Count divides the remaining bytes by this, so with 160 bytes
// left at most 10 values can be claimed.
constexpr size_t kMinValueBytes = 4 + 8 + 4;  // kind, real, empty text

// Kind, real and text (a real's kept text, if any).
void WriteValue(CStream& s, const RValue& v) {
    // The kind goes first so Value can reject unknown kinds. The real is written even for texts,
    // so a text's numeric part survives the round trip.
    s.WriteInteger(v.Kind());
    s.WriteReal(v.val);
    s.WriteString(v.Text());
}

void WriteValues(CStream& s, const std::vector<RValue>& values) {
    for (const RValue& v : values) WriteValue(s, v);
}

class CDSReader {
  public:
    // Decodes the text; false unless it is hex and starts with `kind`.
    bool Open(std::string_view text, int32_t kind) {
        int32_t first = 0;
        // The text must decode as a whole before the first integer is read from it.
        return i_s.ConvertFromString(text) && Integer(first) && first == kind;
    }
    bool Integer(int32_t& v) {
        if (i_s.Remaining() < 4) return false;
        v = i_s.ReadInteger();
        return true;
    }
    // A count of entries of at least `perEntry` bytes each that the rest can hold.
    bool Count(int32_t& n, size_t perEntry = kMinValueBytes) { return Integer(n) && Fits(n, perEntry); }
    // Written as a division so the product n * perEntry cannot overflow. With 100 bytes left and
    // 16 per entry, n may be 0 to 6.
    bool Fits(int64_t n, size_t perEntry = kMinValueBytes) const {
        return n >= 0 && uint64_t(n) <= i_s.Remaining() / perEntry;
    }
    // Text is stored first. A text value then just gets its real back; a real value becomes a real
    // that keeps the text, matching what WriteValue wrote.
    bool Value(RValue& v) {
        int32_t kind = 0, length = 0;
        if (!Integer(kind) || (kind != VALUE_REAL && kind != VALUE_STRING)) return false;
        if (i_s.Remaining() < 8) return false;
        const double d = i_s.ReadReal();
        if (!Integer(length)) return false;
        // The length is checked against the bytes actually left before the string is allocated.
        if (length < 0 || size_t(length) > i_s.Remaining()) return false;
        std::string text(size_t(length), '\0');
        if (length > 0) i_s.ReadBytes(text.data(), size_t(length));
        v.SetString(std::move(text));
        if (kind == VALUE_STRING)
            v.val = d;
        else
            v.SetRealKeepingText(d);  // both parts come back
        return true;
    }
    bool Values(int32_t n, std::vector<RValue>& out) {
        // Filled with defaults first. On failure the partly read vector is the caller's local,
        // which every caller discards.
        out.assign(size_t(n), RValue());
        for (RValue& v : out)
            if (!Value(v)) return false;
        return true;
    }

  private:
    CStream i_s;
};

std::string Finish(const CStream& s) {
    return s.ConvertToString();
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Stack
//-----------------------------------------------------------------------------
RValue CDS_Stack::Pop() {
    // An empty stack yields the default value instead of failing.
    if (i_val.empty()) return RValue();
    RValue v = std::move(i_val.back());
    i_val.pop_back();
    return v;
}

const RValue& CDS_Stack::Top() const {
    return i_val.empty() ? Zero() : i_val.back();
}

std::string CDS_Stack::WriteToString() const {
    CStream s;
    s.WriteInteger(kStackId);
    s.WriteInteger(Size());
    WriteValues(s, i_val);
    return Finish(s);
}

bool CDS_Stack::ReadFromString(std::string_view text) {
    CDSReader r;
    int32_t n = 0;
    std::vector<RValue> values;
    // Everything is decoded into a local vector first, so a failure at any step leaves the stack
    // as it was.
    if (!r.Open(text, kStackId) || !r.Count(n) || !r.Values(n, values)) return false;
    i_val = std::move(values);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Queue
//-----------------------------------------------------------------------------
void CDS_Queue::Clear() {
    // Both indices return to 0, and the array is emptied with them.
    i_first = i_last = 0;
    i_val.clear();
}

void CDS_Queue::Enqueue(const RValue& v) {
    // Grows by 16 slots whenever the write index reaches the array's end; the first enqueue sizes
    // an empty array to 16.
    if (size_t(i_first) >= i_val.size()) i_val.resize(i_val.size() + 16);
    i_val[size_t(i_first++)] = v;
}

RValue CDS_Queue::Dequeue() {
    if (Empty()) return RValue();
    RValue v = i_val[size_t(i_last++)];  // a copy: consumed entries stay (text form)
    // Compacts once more than 16 entries are consumed and they outnumber half the used slots. For
    // first 40 and last 21 (20 < 21), the 19 live entries move to the front, giving first 19 and
    // last 0. Copying forward works because the destination starts before the source. The array
    // keeps its size.
    if (i_last > 16 && i_first / 2 < i_last) {
        std::copy(i_val.begin() + i_last, i_val.begin() + i_first, i_val.begin());
        i_first -= i_last;
        i_last = 0;
    }
    return v;
}

const RValue& CDS_Queue::Head() const {
    return Empty() ? Zero() : i_val[size_t(i_last)];
}
const RValue& CDS_Queue::Tail() const {
    return Empty() ? Zero() : i_val[size_t(i_first - 1)];
}

std::string CDS_Queue::WriteToString() const {
    CStream s;
    s.WriteInteger(kQueueId);
    // Writes both indices and the whole array, including consumed and not yet used slots.
    s.WriteInteger(i_first);
    s.WriteInteger(i_last);
    s.WriteInteger(static_cast<int32_t>(i_val.size()));
    WriteValues(s, i_val);
    return Finish(s);
}

bool CDS_Queue::ReadFromString(std::string_view text) {
    CDSReader r;
    int32_t first = 0, last = 0, n = 0;
    std::vector<RValue> values;
    if (!r.Open(text, kQueueId) || !r.Integer(first) || !r.Integer(last) || !r.Count(n)) return false;
    // Enforces 0 <= last <= first <= array size before any value is read, so Head, Tail and
    // Dequeue stay inside the array.
    if (last < 0 || last > first || first > n) return false;  // the live range must lie in the array
    if (!r.Values(n, values)) return false;
    i_first = first;
    i_last = last;
    i_val = std::move(values);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] List
//-----------------------------------------------------------------------------
void CDS_List::Insert(int32_t pos, const RValue& v) {
    // pos equal to Size() appends.
    if (pos < 0 || pos > Size()) return;
    i_val.insert(i_val.begin() + pos, v);
}

void CDS_List::Replace(int32_t pos, const RValue& v) {
    if (pos >= 0 && pos < Size()) i_val[size_t(pos)] = v;
}

void CDS_List::Delete(int32_t pos) {
    if (pos >= 0 && pos < Size()) i_val.erase(i_val.begin() + pos);
}

// A linear scan using DS_Compare, so a real within the precision of v counts as a match.
int32_t CDS_List::Find(const RValue& v) const {
    for (size_t i = 0; i < i_val.size(); ++i)
        if (DS_Compare(i_val[i], v) == 0) return static_cast<int32_t>(i);
    return -1;
}

const RValue& CDS_List::GetValue(int32_t pos) const {
    return pos >= 0 && pos < Size() ? i_val[size_t(pos)] : Zero();
}

namespace {
// True when the comparison is a strict weak order on these values: every real
// is finite (NaN equals nothing, an infinity not even itself, and with the
// relative tolerance the two infinities equal each other) and no two different
// reals compare equal (the tolerance would make "equal" non-transitive).
// Finite reals separated by more than the tolerance from their neighbours in
// value order are separated from all others, so checking neighbours is enough.
bool StrictlyOrdered(const std::vector<RValue>& values) {
    // Only reals can break the order. Identical reals are fine; only distinct reals within the
    // tolerance are rejected.
    std::vector<double> reals;
    for (const RValue& v : values)
        if (v.IsReal()) reals.push_back(v.val);
    for (double r : reals)
        if (!std::isfinite(r)) return false;
    std::sort(reals.begin(), reals.end());
    for (size_t i = 1; i < reals.size(); ++i) {
        // With precision 1e-8, the reals 1.0 and 1.000000005 fail this test and send Sort down the
        // insertion path.
        if (reals[i - 1] != reals[i] && CompareReals(reals[i - 1], reals[i]) == 0) return false;
    }
    return true;
}
}  // namespace

// An insertion sort, entry by entry from the front. Ascending moves an entry
// before every greater one (equal entries keep their order); descending moves
// it before every entry that is not greater (equal entries end up reversed).
// When the comparison is a strict weak order a stable sort gives exactly that
// order in O(n log n) (descending: of the reversed list); otherwise the
// insertion sort itself runs, shifting instead of swapping, with the same result.
void CDS_List::Sort(bool ascend) {
    if (StrictlyOrdered(i_val)) {
        // stable_sort keeps equal entries in their current order. Reversing first therefore leaves
        // equal entries reversed, as the insertion sort does for descending.
        if (!ascend) std::reverse(i_val.begin(), i_val.end());
        std::stable_sort(i_val.begin(), i_val.end(), [ascend](const RValue& a, const RValue& b) {
            return DS_Compare(a, b) == (ascend ? -1 : 1);
        });
        return;
    }
    // Walks back from k over entries that must follow i_val[k], then rotates it into place,
    // shifting j..k-1 right by one. Ascending [3,1,2]: k=1 gives j=0 and [1,3,2]; at k=2, 3 > 2
    // but 1 does not, so j=1 and [1,2,3].
    for (size_t k = 1; k < i_val.size(); ++k) {
        size_t j = k;
        while (j > 0) {
            const int c = DS_Compare(i_val[j - 1], i_val[k]);
            if (ascend ? c <= 0 : c > 0) break;
            --j;
        }
        if (j != k) std::rotate(i_val.begin() + j, i_val.begin() + k, i_val.begin() + k + 1);
    }
}

void CDS_List::Shuffle() {
    const int32_t n = Size();
    if (n == 0) return;
    // 8*n swaps of two drawn positions; a draw with a == b leaves the list unchanged. The bound is
    // computed in 64 bits so 8*n cannot overflow.
    for (int64_t i = 0; i < int64_t(8) * n; ++i) {
        const int32_t a = Draw(n);
        const int32_t b = Draw(n);
        std::swap(i_val[size_t(a)], i_val[size_t(b)]);
    }
}

std::string CDS_List::WriteToString() const {
    CStream s;
    s.WriteInteger(kListId);
    s.WriteInteger(Size());
    WriteValues(s, i_val);
    return Finish(s);
}

bool CDS_List::ReadFromString(std::string_view text) {
    CDSReader r;
    int32_t n = 0;
    std::vector<RValue> values;
    if (!r.Open(text, kListId) || !r.Count(n) || !r.Values(n, values)) return false;
    i_val = std::move(values);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Map
//-----------------------------------------------------------------------------
// Both searches halve the range while it holds more than 8 keys and then scan.
int32_t CDS_Map::Lower(const RValue& key) const {
    // For keys [1,2,2,3] and key 2 this returns 1, the first 2.
    int32_t lo = 0, hi = Size();
    while (hi - lo > 8) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (DS_Compare(i_key[size_t(mid)], key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    while (lo < hi && DS_Compare(i_key[size_t(lo)], key) < 0) ++lo;
    return lo;
}

int32_t CDS_Map::Upper(const RValue& key) const {
    // lo starts at -1 so "no key is small enough" can be returned. The midpoint rounds toward hi,
    // so the range always shrinks: lo -1 and hi 9 give mid 4. For [1,2,2,3] and key 2 the result
    // is 2.
    int32_t lo = -1, hi = Size() - 1;
    while (hi - lo > 8) {
        const int32_t mid = hi - (hi - lo) / 2;
        if (DS_Compare(i_key[size_t(mid)], key) > 0)
            hi = mid - 1;
        else
            lo = mid;
    }
    while (hi > lo && DS_Compare(i_key[size_t(hi)], key) > 0) --hi;
    return hi;
}

int32_t CDS_Map::Equal(const RValue& key) const {
    const int32_t i = Lower(key);
    // Gives the first of any equal keys, so Replace and Delete touch only that pair.
    return i < Size() && DS_Compare(i_key[size_t(i)], key) == 0 ? i : -1;
}

void CDS_Map::Clear() {
    i_key.clear();
    i_val.clear();
}

void CDS_Map::Add(const RValue& key, const RValue& v) {
    // Inserts after all equal keys; adding key 2 to [1,2,2,3] puts it at index 3.
    const size_t at = size_t(Upper(key) + 1);
    i_key.insert(i_key.begin() + ptrdiff_t(at), key);
    i_val.insert(i_val.begin() + ptrdiff_t(at), v);
}

void CDS_Map::Replace(const RValue& key, const RValue& v) {
    const int32_t i = Equal(key);
    if (i >= 0) i_val[size_t(i)] = v;
}

void CDS_Map::Delete(const RValue& key) {
    const int32_t i = Equal(key);
    if (i < 0) return;
    i_key.erase(i_key.begin() + i);
    i_val.erase(i_val.begin() + i);
}

bool CDS_Map::Exists(const RValue& key) const {
    return Equal(key) >= 0;
}

const RValue& CDS_Map::FindValue(const RValue& key) const {
    const int32_t i = Equal(key);
    return i >= 0 ? i_val[size_t(i)] : Zero();
}

const RValue& CDS_Map::FindPrevious(const RValue& key) const {
    const int32_t i = Lower(key);
    // Lower-1 is the last key strictly below; with no such key the default value is returned.
    return i > 0 ? i_key[size_t(i - 1)] : Zero();
}

const RValue& CDS_Map::FindNext(const RValue& key) const {
    // Upper+1 is the first key strictly above.
    const int32_t i = Upper(key) + 1;
    return i < Size() ? i_key[size_t(i)] : Zero();
}

const RValue& CDS_Map::FindFirst() const {
    return i_key.empty() ? Zero() : i_key.front();
}
const RValue& CDS_Map::FindLast() const {
    return i_key.empty() ? Zero() : i_key.back();
}

std::string CDS_Map::WriteToString() const {
    CStream s;
    s.WriteInteger(kMapId);
    s.WriteInteger(Size());
    // All keys are written, then all values. ReadFromString reads them in the same order, and its
    // count allows two values per pair.
    WriteValues(s, i_key);
    WriteValues(s, i_val);
    return Finish(s);
}

bool CDS_Map::ReadFromString(std::string_view text) {
    CDSReader r;
    int32_t n = 0;
    std::vector<RValue> keys, values;
    if (!r.Open(text, kMapId) || !r.Count(n, 2 * kMinValueBytes) || !r.Values(n, keys) ||
        !r.Values(n, values))
        return false;
    i_key = std::move(keys);
    i_val = std::move(values);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Priority queue
//-----------------------------------------------------------------------------
void CDS_Priority::Clear() {
    i_val.clear();
    i_priority.clear();
}

void CDS_Priority::Add(const RValue& v, const RValue& priority) {
    i_val.push_back(v);
    i_priority.push_back(priority);
}

int32_t CDS_Priority::IndexOf(const RValue& v) const {
    // The first value equal under DS_Compare, so Change, FindPriority and DeleteValue act only on
    // that entry.
    for (size_t i = 0; i < i_val.size(); ++i)
        if (DS_Compare(i_val[i], v) == 0) return static_cast<int32_t>(i);
    return -1;
}

void CDS_Priority::Change(const RValue& v, const RValue& priority) {
    const int32_t i = IndexOf(v);
    if (i >= 0) i_priority[size_t(i)] = priority;
}

const RValue& CDS_Priority::FindPriority(const RValue& v) const {
    const int32_t i = IndexOf(v);
    return i >= 0 ? i_priority[size_t(i)] : Zero();
}

void CDS_Priority::DeleteValue(const RValue& v) {
    const int32_t i = IndexOf(v);
    if (i >= 0) Remove(i);
}

int32_t CDS_Priority::Extreme(int sign) const {
    if (i_val.empty()) return -1;
    size_t best = 0;
    for (size_t i = 1; i < i_priority.size(); ++i)
        if (DS_Compare(i_priority[i], i_priority[best]) == sign) best = i;
    return static_cast<int32_t>(best);
}

// The index must be valid; callers pass only results of IndexOf or Extreme. Filling the gap with
// the last pair reorders entries: removing index 0 from [a,b,c] leaves [c,b], which can change
// which of tied priorities comes first.
RValue CDS_Priority::Remove(int32_t index) {
    RValue v = std::move(i_val[size_t(index)]);
    i_val[size_t(index)] = std::move(i_val.back());
    i_priority[size_t(index)] = std::move(i_priority.back());
    i_val.pop_back();
    i_priority.pop_back();
    return v;
}

RValue CDS_Priority::DeleteMin() {
    const int32_t i = Extreme(-1);
    return i >= 0 ? Remove(i) : RValue();
}
const RValue& CDS_Priority::FindMin() const {
    const int32_t i = Extreme(-1);
    return i >= 0 ? i_val[size_t(i)] : Zero();
}
RValue CDS_Priority::DeleteMax() {
    const int32_t i = Extreme(1);
    return i >= 0 ? Remove(i) : RValue();
}
const RValue& CDS_Priority::FindMax() const {
    const int32_t i = Extreme(1);
    return i >= 0 ? i_val[size_t(i)] : Zero();
}

std::string CDS_Priority::WriteToString() const {
    CStream s;
    s.WriteInteger(kPriorityId);
    s.WriteInteger(Size());
    // Priorities come before values, the order ReadFromString reads them back in.
    WriteValues(s, i_priority);
    WriteValues(s, i_val);
    return Finish(s);
}

bool CDS_Priority::ReadFromString(std::string_view text) {
    CDSReader r;
    int32_t n = 0;
    std::vector<RValue> priorities, values;
    if (!r.Open(text, kPriorityId) || !r.Count(n, 2 * kMinValueBytes) || !r.Values(n, priorities) ||
        !r.Values(n, values))
        return false;
    i_priority = std::move(priorities);
    i_val = std::move(values);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Grid
//-----------------------------------------------------------------------------
struct CDS_Grid::RStats {
    // Cells that are not real are skipped. If no cell is real, max and min are returned at these
    // starting values and Mean returns 0.
    double sum = 0, max = -100000000.0, min = 100000000.0;
    int64_t count = 0;  // real cells
    void Add(const RValue& v) {
        if (!v.IsReal()) return;
        sum += v.val;
        max = std::max(max, v.val);
        min = std::min(min, v.val);
        ++count;
    }
    double Mean() const { return count ? sum / double(count) : 0.0; }
};

struct CDS_Grid::RFound {
    // With no match, found stays false and the Value_X/Value_Y accessors report 0.
    bool found = false;
    int32_t x = 0, y = 0;
};

namespace {
// Clamps [lo, hi] to the cells 0 .. n-1; false when nothing is left (or a bound is NaN).
bool Span(double lo, double hi, int32_t n, int32_t& a, int32_t& b) {
    // For lo -3, hi 2.5 and n 4 this gives cells 0..2. For lo 5 and n 4, hi becomes 3 and the span
    // is empty. n 0 always fails. lo is at least 0 here, so the casts only drop the fraction.
    lo = std::max(lo, 0.0);
    hi = std::min(hi, double(n) - 1);
    if (!(lo <= hi)) return false;
    a = static_cast<int32_t>(lo);
    b = static_cast<int32_t>(hi);
    return true;
}

void Operate(EGridOp op, RValue& cell, const RValue& v) {
    // Add on matching kinds sums reals or appends texts. Add across kinds falls to the set
    // branches. Multiply changes only a real cell times a real value and ignores everything else.
    if (op == EGridOp::Add && cell.Kind() == v.Kind()) {
        if (v.IsReal())
            cell.val += v.val;
        else
            cell.AppendText(v.Text());
    } else if (op == EGridOp::Multiply) {
        if (cell.IsReal() && v.IsReal()) cell.val *= v.val;
    } else if (v.IsReal()) {  // set, and add across kinds: the cell's other part stays as it was
        cell.SetRealKeepingText(v.val);
    } else {
        // Setting a text keeps the cell's real, so a real cell 2 set to text "a" becomes text "a"
        // with val 2.
        const double keep = cell.val;
        cell = v;
        cell.val = keep;
    }
}

// Both sizes as cells to allocate, or -1 when too many.
int64_t Cells(int32_t& w, int32_t& h) {
    // The sizes are clamped in place, so callers see them as at least 0. For example, 5000 by 5000
    // is 25,000,000 cells, which exceeds kMaxCells, so the result is -1.
    w = std::max(w, 0);
    h = std::max(h, 0);
    const int64_t cells = int64_t(w) * int64_t(h);
    return cells <= CDS_Grid::kMaxCells ? cells : -1;
}
}  // namespace

bool CDS_Grid::Create(int32_t w, int32_t h) {
    const int64_t cells = Cells(w, h);
    if (cells < 0) return false;
    i_w = w;
    i_h = h;
    i_val.assign(size_t(cells), RValue());
    return true;
}

bool CDS_Grid::Resize(int32_t w, int32_t h) {
    const int64_t cells = Cells(w, h);
    if (cells < 0) return false;
    // Cells are moved while i_h still holds the old height, because At indexes with it. The new
    // layout uses the new h as its stride. Cells outside the overlap start as defaults.
    std::vector<RValue> cellsNew(static_cast<size_t>(cells));
    for (int32_t x = 0; x < std::min(w, i_w); ++x)
        for (int32_t y = 0; y < std::min(h, i_h); ++y)
            cellsNew[size_t(x) * size_t(h) + size_t(y)] = std::move(At(x, y));
    i_w = w;
    i_h = h;
    i_val = std::move(cellsNew);
    return true;
}

void CDS_Grid::Clear(const RValue& v) {
    for (RValue& c : i_val) c = v;
}

template <class F>
void CDS_Grid::ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, F&& f) const {
    int32_t xa, xb, ya, yb;
    // Corners may come in either order; they are sorted, then clamped to the grid.
    if (!Span(std::min(x1, x2), std::max(x1, x2), i_w, xa, xb)) return;
    if (!Span(std::min(y1, y2), std::max(y1, y2), i_h, ya, yb)) return;
    for (int32_t x = xa; x <= xb; ++x)
        for (int32_t y = ya; y <= yb; ++y)
            if (!f(x, y)) return;
}

template <class F>
void CDS_Grid::ForDisk(double xm, double ym, double r, F&& f) const {
    int32_t xa, xb, ya, yb;
    // The floor/ceil box bounds the disk; each cell is then tested as an integer point. For a
    // centre (1.5,1.5) and r 1, cell (1,1) is at distance squared 0.5 and is included, while (0,0)
    // at 4.5 is not.
    if (!Span(std::floor(xm - r), std::ceil(xm + r), i_w, xa, xb)) return;
    if (!Span(std::floor(ym - r), std::ceil(ym + r), i_h, ya, yb)) return;
    for (int32_t x = xa; x <= xb; ++x)
        for (int32_t y = ya; y <= yb; ++y)
            if ((x - xm) * (x - xm) + (y - ym) * (y - ym) <= r * r && !f(x, y)) return;
}

void CDS_Grid::Cell_Operation(EGridOp op, int32_t x, int32_t y, const RValue& v) {
    // Coordinates outside the grid are ignored.
    if (x >= 0 && x < i_w && y >= 0 && y < i_h) Operate(op, At(x, y), v);
}

void CDS_Grid::Region_Operation(EGridOp op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v) {
    ForRegion(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        Operate(op, At(x, y), v);
        return true;
    });
}

void CDS_Grid::Disk_Operation(EGridOp op, double xm, double ym, double r, const RValue& v) {
    ForDisk(xm, ym, r, [&](int32_t x, int32_t y) {
        Operate(op, At(x, y), v);
        return true;
    });
}

// The source rectangle, clamped to the source and cut to fit the destination
// from (xpos, ypos), acts cell by cell. When source and destination are the
// same grid and overlap, the traversal runs away from the destination, so
// every source cell is read before it is written.
void CDS_Grid::Grid_Operation(EGridOp op, const CDS_Grid& src, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int32_t xpos, int32_t ypos) {
    int32_t xa, xb, ya, yb;
    if (!Span(std::min(x1, x2), std::max(x1, x2), src.i_w, xa, xb)) return;
    if (!Span(std::min(y1, y2), std::max(y1, y2), src.i_h, ya, yb)) return;
    // 64-bit arithmetic keeps offsets near the int32 limits from overflowing. A negative
    // destination moves the source start instead: xpos -2 with xa 0 gives sx 2 and dx 0.
    int64_t sx = xa, sy = ya, dx = xpos, dy = ypos;
    if (dx < 0) sx -= dx, dx = 0;
    if (dy < 0) sy -= dy, dy = 0;
    // Cuts the copy to the i_w - dx columns (and i_h - dy rows) the destination has room for.
    const int64_t ex = std::min<int64_t>(xb, sx + (i_w - dx) - 1);
    const int64_t ey = std::min<int64_t>(yb, sy + (i_h - dy) - 1);
    if (sx > ex || sy > ey) return;
    // When the source starts before the destination, that axis runs backwards. Copying columns
    // 0..2 of a grid onto itself at x 1 writes 3, 2, 1 from 2, 1, 0, each read before it is
    // overwritten.
    const bool backX = sx < dx, backY = sy < dy;
    for (int64_t i = 0; i <= ex - sx; ++i) {
        const int64_t x = backX ? ex - i : sx + i;
        for (int64_t j = 0; j <= ey - sy; ++j) {
            const int64_t y = backY ? ey - j : sy + j;
            Operate(op, At(int32_t(dx + x - sx), int32_t(dy + y - sy)), src.At(int32_t(x), int32_t(y)));
        }
    }
}

const RValue& CDS_Grid::Get_Cell(int32_t x, int32_t y) const {
    // Out-of-range coordinates return the shared default value.
    return x >= 0 && x < i_w && y >= 0 && y < i_h ? At(x, y) : Zero();
}

// A single pass fills sum, count, max and min; the four region getters each pick one of them.
CDS_Grid::RStats CDS_Grid::RegionStats(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    RStats s;
    ForRegion(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        s.Add(At(x, y));
        return true;
    });
    return s;
}

// Same pass as RegionStats, over the cells ForDisk selects.
CDS_Grid::RStats CDS_Grid::DiskStats(double xm, double ym, double r) const {
    RStats s;
    ForDisk(xm, ym, r, [&](int32_t x, int32_t y) {
        s.Add(At(x, y));
        return true;
    });
    return s;
}

double CDS_Grid::Get_Sum(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    return RegionStats(x1, y1, x2, y2).sum;
}
double CDS_Grid::Get_Max(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    return RegionStats(x1, y1, x2, y2).max;
}
double CDS_Grid::Get_Min(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    return RegionStats(x1, y1, x2, y2).min;
}
double CDS_Grid::Get_Mean(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    return RegionStats(x1, y1, x2, y2).Mean();
}
double CDS_Grid::Get_Disk_Sum(double xm, double ym, double r) const {
    return DiskStats(xm, ym, r).sum;
}
double CDS_Grid::Get_Disk_Max(double xm, double ym, double r) const {
    return DiskStats(xm, ym, r).max;
}
double CDS_Grid::Get_Disk_Min(double xm, double ym, double r) const {
    return DiskStats(xm, ym, r).min;
}
double CDS_Grid::Get_Disk_Mean(double xm, double ym, double r) const {
    return DiskStats(xm, ym, r).Mean();
}

CDS_Grid::RFound CDS_Grid::RegionFind(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v) const {
    RFound f;
    ForRegion(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        // Returning true continues the scan. The first equal cell in x-outer, y-inner order stops
        // it.
        if (DS_Compare(At(x, y), v) != 0) return true;
        f = {true, x, y};
        return false;
    });
    return f;
}

CDS_Grid::RFound CDS_Grid::DiskFind(double xm, double ym, double r, const RValue& v) const {
    RFound f;
    ForDisk(xm, ym, r, [&](int32_t x, int32_t y) {
        // Same stopping rule as RegionFind, over the disk's cells.
        if (DS_Compare(At(x, y), v) != 0) return true;
        f = {true, x, y};
        return false;
    });
    return f;
}

bool CDS_Grid::Value_Exists(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v) const {
    return RegionFind(x1, y1, x2, y2, v).found;
}
int32_t CDS_Grid::Value_X(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v) const {
    return RegionFind(x1, y1, x2, y2, v).x;
}
int32_t CDS_Grid::Value_Y(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v) const {
    return RegionFind(x1, y1, x2, y2, v).y;
}
bool CDS_Grid::Value_Disk_Exists(double xm, double ym, double r, const RValue& v) const {
    return DiskFind(xm, ym, r, v).found;
}
int32_t CDS_Grid::Value_Disk_X(double xm, double ym, double r, const RValue& v) const {
    return DiskFind(xm, ym, r, v).x;
}
int32_t CDS_Grid::Value_Disk_Y(double xm, double ym, double r, const RValue& v) const {
    return DiskFind(xm, ym, r, v).y;
}

void CDS_Grid::Shuffle() {
    if (i_val.empty()) return;
    // A non-empty grid has width and height of at least 1, as Draw needs. The 8*w*h swaps of two
    // random cells are counted in 64 bits.
    for (int64_t i = 0; i < int64_t(8) * i_w * i_h; ++i) {
        const int32_t x1 = Draw(i_w), x2 = Draw(i_w);
        const int32_t y1 = Draw(i_h), y2 = Draw(i_h);
        std::swap(At(x1, y1), At(x2, y2));
    }
}

std::string CDS_Grid::WriteToString() const {
    CStream s;
    s.WriteInteger(kGridId);
    // Width and height are followed by every cell in column-major order.
    s.WriteInteger(i_w);
    s.WriteInteger(i_h);
    WriteValues(s, i_val);
    return Finish(s);
}

bool CDS_Grid::ReadFromString(std::string_view text) {
    CDSReader r;
    int32_t w = 0, h = 0;
    std::vector<RValue> cells;
    // Negative sizes are rejected here, although Cells would clamp them.
    if (!r.Open(text, kGridId) || !r.Integer(w) || !r.Integer(h) || w < 0 || h < 0) return false;
    const int64_t count = Cells(w, h);
    // Fits bounds the count by the bytes present before any allocation, and kMaxCells keeps the
    // count within int32.
    if (count < 0 || !r.Fits(count) || !r.Values(static_cast<int32_t>(count), cells)) return false;
    i_w = w;
    i_h = h;
    i_val = std::move(cells);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Tables
//-----------------------------------------------------------------------------
template <class T>
CDS_Table<T>& DS_Table() {
    // One table per kind, created on first use and kept for the whole process.
    static CDS_Table<T> table;
    return table;
}
// The template is defined only in this file, so these six kinds are the only tables other files
// can reach.
template CDS_Table<CDS_Stack>& DS_Table<CDS_Stack>();
template CDS_Table<CDS_Queue>& DS_Table<CDS_Queue>();
template CDS_Table<CDS_List>& DS_Table<CDS_List>();
template CDS_Table<CDS_Map>& DS_Table<CDS_Map>();
template CDS_Table<CDS_Priority>& DS_Table<CDS_Priority>();
template CDS_Table<CDS_Grid>& DS_Table<CDS_Grid>();

// Drops every structure and free slot, so the next create of each kind returns id 0.
void DS_ClearAll() {
    DS_Table<CDS_Stack>().Clear();
    DS_Table<CDS_Queue>().Clear();
    DS_Table<CDS_List>().Clear();
    DS_Table<CDS_Map>().Clear();
    DS_Table<CDS_Priority>().Clear();
    DS_Table<CDS_Grid>().Clear();
}
