// Support_Data_Structures: the data structures games keep by id: stacks,
// queues, lists, maps, priority queues and grids of script values.
//
// Every kind lives in its own slot table (CDS_Table); an id is a slot number,
// and a destroyed structure's slot is reused by the next create of that kind,
// lowest first, as games expect. All kinds share one comparison rule
// (DS_Compare, with the global precision) and one text form: a little-endian
// byte stream written as upper-case hex (WriteToString / ReadFromString).
//
// ReadFromString replaces the content only when the whole text decodes to a
// well-formed structure of its own kind; anything else (another kind, odd
// bytes, a cut-off or inconsistent stream) leaves it unchanged and gives false.
//
// Nothing here sees the script library: the binding (Function_DS_Bind)
// reports missing ids.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Code_Value.h"

//---- Comparison and precision ----------------------------------------------------
// -1, 0 or 1: reals within the precision are equal, reals sort before texts,
// texts compare by code unit.
int DS_Compare(const RValue& a, const RValue& b);
void DS_SetPrecision(double p);  // stores |p|
double DS_Precision();

//---- The random draws of the shuffles ---------------------------------------------
// Uniform in 0 .. n-1 for n >= 1. The engine's generator is installed at start-up;
// until then a fixed-seed generator of our own serves.
using TDSRandom = int32_t (*)(int32_t n);
void SetDataStructureRandom(TDSRandom draw);

//---- Kinds ---------------------------------------------------------------------------
class CDS_Stack {
  public:
    void Clear() { i_val.clear(); }
    void Assign(const CDS_Stack& src) { *this = src; }
    std::string WriteToString() const;
    bool ReadFromString(std::string_view text);

    int32_t Size() const { return static_cast<int32_t>(i_val.size()); }
    bool Empty() const { return i_val.empty(); }
    void Push(const RValue& v) { i_val.push_back(v); }
    RValue Pop();               // real 0 when empty
    const RValue& Top() const;  // real 0 when empty

  private:
    std::vector<RValue> i_val;  // bottom first
};

// A ring-less queue: entries i_last .. i_first-1 of i_val are live. Consumed
// entries stay in the array until the live ones are moved to the front; the
// text form stores the whole array, so this bookkeeping is part of the format.
class CDS_Queue {
  public:
    void Clear();
    void Assign(const CDS_Queue& src) { *this = src; }
    std::string WriteToString() const;
    bool ReadFromString(std::string_view text);

    int32_t Size() const { return i_first - i_last; }
    bool Empty() const { return i_first == i_last; }
    void Enqueue(const RValue& v);
    RValue Dequeue();            // real 0 when empty
    const RValue& Head() const;  // real 0 when empty
    const RValue& Tail() const;  // real 0 when empty

  private:
    int32_t i_first = 0;  // where the next value goes
    int32_t i_last = 0;   // the head
    std::vector<RValue> i_val;
};

class CDS_List {
  public:
    void Clear() { i_val.clear(); }
    void Assign(const CDS_List& src) { *this = src; }
    std::string WriteToString() const;
    bool ReadFromString(std::string_view text);

    int32_t Size() const { return static_cast<int32_t>(i_val.size()); }
    bool Empty() const { return i_val.empty(); }
    void Add(const RValue& v) { i_val.push_back(v); }
    void Insert(int32_t pos, const RValue& v);   // pos 0 .. size, else ignored
    void Replace(int32_t pos, const RValue& v);  // pos 0 .. size-1, else ignored
    void Delete(int32_t pos);                    // pos 0 .. size-1, else ignored
    int32_t Find(const RValue& v) const;         // first equal position, or -1
    const RValue& GetValue(int32_t pos) const;   // real 0 outside
    void Sort(bool ascend);
    void Shuffle();

  private:
    std::vector<RValue> i_val;
};

// Pairs sorted by key; equal keys may repeat (a later add goes after them).
class CDS_Map {
  public:
    void Clear();
    void Assign(const CDS_Map& src) { *this = src; }
    std::string WriteToString() const;
    bool ReadFromString(std::string_view text);

    int32_t Size() const { return static_cast<int32_t>(i_key.size()); }
    bool Empty() const { return i_key.empty(); }
    void Add(const RValue& key, const RValue& v);
    void Replace(const RValue& key, const RValue& v);
    void Delete(const RValue& key);
    bool Exists(const RValue& key) const;
    const RValue& FindValue(const RValue& key) const;     // real 0 when missing
    const RValue& FindPrevious(const RValue& key) const;  // greatest key below, or real 0
    const RValue& FindNext(const RValue& key) const;      // smallest key above, or real 0
    const RValue& FindFirst() const;
    const RValue& FindLast() const;

  private:
    int32_t Lower(const RValue& key) const;  // first index not smaller; Size() when none
    int32_t Upper(const RValue& key) const;  // last index not greater; -1 when none
    int32_t Equal(const RValue& key) const;  // Lower when its key compares equal, else -1

    std::vector<RValue> i_key, i_val;
};

// Unordered pairs; the first of equal priorities (in array order) wins.
class CDS_Priority {
  public:
    void Clear();
    void Assign(const CDS_Priority& src) { *this = src; }
    std::string WriteToString() const;
    bool ReadFromString(std::string_view text);

    int32_t Size() const { return static_cast<int32_t>(i_val.size()); }
    bool Empty() const { return i_val.empty(); }
    void Add(const RValue& v, const RValue& priority);
    void Change(const RValue& v, const RValue& priority);
    const RValue& FindPriority(const RValue& v) const;  // real 0 when missing
    void DeleteValue(const RValue& v);
    RValue DeleteMin();
    const RValue& FindMin() const;
    RValue DeleteMax();
    const RValue& FindMax() const;

  private:
    int32_t Extreme(int sign) const;  // index of the min (sign -1) or max (1), -1 when empty
    int32_t IndexOf(const RValue& v) const;
    RValue Remove(int32_t index);  // the value; the last pair moves into its place

    std::vector<RValue> i_val, i_priority;
};

enum class EGridOp { Set, Add, Multiply };

// Column-major cells: cell (x, y) is i_val[x * i_h + y], the order of the text form.
class CDS_Grid {
  public:
    // Grids larger than this many cells are refused (create and resize fail).
    static constexpr int64_t kMaxCells = int64_t(1) << 24;

    // Negative sizes count as 0. False (and nothing changes) when too large.
    bool Create(int32_t w, int32_t h);
    bool Resize(int32_t w, int32_t h);
    void Assign(const CDS_Grid& src) { *this = src; }
    std::string WriteToString() const;
    bool ReadFromString(std::string_view text);

    int32_t Width() const { return i_w; }
    int32_t Height() const { return i_h; }
    void Clear(const RValue& v);
    void Cell_Operation(EGridOp op, int32_t x, int32_t y, const RValue& v);
    void Region_Operation(EGridOp op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v);
    void Disk_Operation(EGridOp op, double xm, double ym, double r, const RValue& v);
    void Grid_Operation(EGridOp op, const CDS_Grid& src, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        int32_t xpos, int32_t ypos);
    const RValue& Get_Cell(int32_t x, int32_t y) const;  // real 0 outside

    double Get_Sum(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    double Get_Max(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    double Get_Min(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    double Get_Mean(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    double Get_Disk_Sum(double xm, double ym, double r) const;
    double Get_Disk_Max(double xm, double ym, double r) const;
    double Get_Disk_Min(double xm, double ym, double r) const;
    double Get_Disk_Mean(double xm, double ym, double r) const;

    bool Value_Exists(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v) const;
    int32_t Value_X(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v) const;
    int32_t Value_Y(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v) const;
    bool Value_Disk_Exists(double xm, double ym, double r, const RValue& v) const;
    int32_t Value_Disk_X(double xm, double ym, double r, const RValue& v) const;
    int32_t Value_Disk_Y(double xm, double ym, double r, const RValue& v) const;

    void Shuffle();

  private:
    struct RStats;
    struct RFound;
    RValue& At(int32_t x, int32_t y) { return i_val[size_t(x) * size_t(i_h) + size_t(y)]; }
    const RValue& At(int32_t x, int32_t y) const { return i_val[size_t(x) * size_t(i_h) + size_t(y)]; }
    // Calls f(x, y) for the cells of a clamped region or a disk, x outer and y
    // inner, until f returns false.
    template <class F>
    void ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, F&& f) const;
    template <class F>
    void ForDisk(double xm, double ym, double r, F&& f) const;
    RStats RegionStats(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    RStats DiskStats(double xm, double ym, double r) const;
    RFound RegionFind(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v) const;
    RFound DiskFind(double xm, double ym, double r, const RValue& v) const;

    int32_t i_w = 0, i_h = 0;
    std::vector<RValue> i_val;
};

//---- Slot tables ---------------------------------------------------------------------
template <class T>
class CDS_Table {
  public:
    int32_t Create() {
        if (!i_free.empty()) {
            const int32_t id = *i_free.begin();
            i_free.erase(i_free.begin());
            i_slots[size_t(id)] = std::make_unique<T>();
            return id;
        }
        i_slots.push_back(std::make_unique<T>());
        return static_cast<int32_t>(i_slots.size() - 1);
    }
    bool Destroy(int32_t id) {
        if (!Get(id)) return false;
        i_slots[size_t(id)].reset();
        i_free.insert(id);
        return true;
    }
    T* Get(int32_t id) const {
        return id >= 0 && size_t(id) < i_slots.size() ? i_slots[size_t(id)].get() : nullptr;
    }
    void Clear() {
        i_slots.clear();
        i_free.clear();
    }

  private:
    std::vector<std::unique_ptr<T>> i_slots;
    std::set<int32_t> i_free;  // empty slots below i_slots.size()
};

// The table of each kind (one per process), and emptying them all (game end).
template <class T>
CDS_Table<T>& DS_Table();
void DS_ClearAll();
