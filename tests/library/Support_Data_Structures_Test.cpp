/*
 * Exercises the data structure library through its public calls: the comparison rule and its
 * precision, the per-kind handle tables, the queue, map and priority structures, list sorting and
 * shuffling, grid operations, and the text each structure writes and reads back. A fixture clears
 * every table and resets the precision and the random generator before and after each test, since
 * tests change all three. Helpers build reals and texts and show a value with quotes around texts.
 * They also produce the little-endian hex of an int32, so expected serialized texts can be built
 * field by field, with kZero as the encoded real 0 reused throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "library/Support_Data_Structures.h"

namespace {
RValue R(double v) {
    return RValue(v);
}
RValue S(const char* s) {
    return RValue(std::string(s));
}
// Texts are quoted, so a text "5" and the real 5 look different in expectations and failure
// messages.
std::string Show(const RValue& v) {
    return v.IsString() ? "\"" + v.Text() + "\"" : ValueToText(v);
}

class DataStructures : public testing::Test {
  protected:
    // Tables start empty, so handles count from 0 in every test. The expectations below assume
    // precision 1e-8 unless a test sets another. Installing nullptr replaces any generator a test
    // put in.
    void SetUp() override {
        DS_ClearAll();
        DS_SetPrecision(0.00000001);
        SetDataStructureRandom(nullptr);
    }
    // Resetting again keeps a test's precision or generator, such as the recording lambda of the
    // shuffle test, from reaching later tests.
    void TearDown() override { SetUp(); }
};

// The hex text of a little-endian int32.
std::string Int(int32_t v) {
    static const char* kHex = "0123456789ABCDEF";
    std::string s;
    // Byte i is bits 8i to 8i+7, low byte first, each written as two uppercase hex digits:
    // Int(201), 0xC9, gives "C9000000", and Int(-1) gives "FFFFFFFF".
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = uint8_t(uint32_t(v) >> (8 * i));
        s += kHex[b >> 4];
        s += kHex[b & 15];
    }
    return s;
}
// A real 0 value with an empty text.
const std::string kZero = Int(0) + "0000000000000000" + Int(0);

TEST_F(DataStructures, CompareRule) {
    // Each case sets its own precision before comparing. expect is -1, 0 or 1 for a before, equal
    // to or after b. At precision 0, 1 and 1.0000000000001 still compare equal while 1 and
    // 1.000001 do not. With p = -0.5 the tolerance is 0.5: 2 against 1 differ by 1 and give 1,
    // while 1.4 against 1 differ by 0.4 and count as equal.
    struct RCase {
        RValue a, b;
        double precision;
        int expect;
    } cases[] = {
        {R(0.1 + 0.2), R(0.3), 0.00000001, 0},
        {R(1), R(1.00000001), 0.00000001, 0},
        {R(1), R(1.0000001), 0.00000001, -1},
        {R(1), R(1.0000000000001), 0, 0},
        {R(1), R(1.000001), 0, -1},
        {R(1e20), R(1e20 + 1e6), 0, 0},  // relative tolerance for large values
        {R(0), R(1e-13), 0, 0},          // absolute floor near zero
        {R(2), R(1), -0.5, 1},           // the precision is stored as |p|
        {R(1.4), R(1), -0.5, 0},
        {S("a"), S("b"), 0, -1},
        {S("b"), S("B"), 0, 1},  // case-sensitive, by code unit
        {S("ab"), S("a"), 0, 1},
        {S(""), S(""), 0, 0},
        {R(1e9), S(""), 0, -1},  // reals before texts
        {S(""), R(-1e9), 0, 1},
    };
    for (const RCase& c : cases) {
        DS_SetPrecision(c.precision);
        EXPECT_EQ(DS_Compare(c.a, c.b), c.expect) << Show(c.a) << " vs " << Show(c.b) << " p=" << c.precision;
    }
    // Reading the precision back gives its absolute value, which the -0.5 cases above rely on.
    DS_SetPrecision(-0.5);
    EXPECT_EQ(DS_Precision(), 0.5);
}

TEST_F(DataStructures, TablesReuseTheLowestFreeSlotPerKind) {
    auto& lists = DS_Table<CDS_List>();
    EXPECT_EQ(lists.Create(), 0);
    EXPECT_EQ(lists.Create(), 1);
    EXPECT_EQ(lists.Create(), 2);
    // Each kind has its own table, so the first map gets 0 while lists already hold 0 to 2.
    EXPECT_EQ(DS_Table<CDS_Map>().Create(), 0);
    EXPECT_TRUE(lists.Destroy(2));
    EXPECT_TRUE(lists.Destroy(0));
    // A freed handle cannot be destroyed a second time.
    EXPECT_FALSE(lists.Destroy(0));
    // Get answers nullptr for a freed handle and for any index outside the table, negative or too
    // large.
    EXPECT_EQ(lists.Get(0), nullptr);
    EXPECT_EQ(lists.Get(-1), nullptr);
    EXPECT_EQ(lists.Get(99), nullptr);
    // Creation refills freed slots lowest first, 0 and then 2, and only then appends 3.
    EXPECT_EQ(lists.Create(), 0);
    EXPECT_EQ(lists.Create(), 2);
    EXPECT_EQ(lists.Create(), 3);
    // Destroying lists left the map in slot 0 of its own table alone.
    EXPECT_NE(DS_Table<CDS_Map>().Get(0), nullptr);
}

TEST_F(DataStructures, QueueKeepsItsArrayAndCompacts) {
    CDS_Queue q;
    for (int i = 0; i < 20; ++i) q.Enqueue(R(i));
    // Dequeue hands entries back in the order they were enqueued.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(q.Dequeue().val, i);
    const std::string text = q.WriteToString();
    // The header is kind 201, then 20, 3 and 32. With only 3 consumed, well under 16, nothing has
    // moved, and every one of the 32 array slots is written, the consumed and never used ones
    // included.
    EXPECT_EQ(text.substr(0, 32), Int(201) + Int(20) + Int(3) + Int(32));
    // 32 hex digits of header, plus one encoded value per slot of the 32-slot array.
    EXPECT_EQ(text.size(), 32 + 32 * kZero.size());
    EXPECT_EQ(text.substr(text.size() - kZero.size()), kZero);  // never filled

    // Past 16 consumed entries with more consumed than live, the live ones move
    // to the front.
    CDS_Queue c;
    for (int i = 0; i < 40; ++i) c.Enqueue(R(i));
    for (int i = 0; i < 21; ++i) c.Dequeue();
    // 21 consumed is over 16 and over the 19 live entries, so the live ones now start at slot 0
    // and the header reads 19, 0, 48.
    EXPECT_EQ(c.WriteToString().substr(0, 32), Int(201) + Int(19) + Int(0) + Int(48));
    // The move keeps the order: the head is the 22nd value enqueued and the tail is the last one.
    EXPECT_EQ(c.Head().val, 21);
    EXPECT_EQ(c.Tail().val, 39);
    EXPECT_EQ(c.Size(), 19);
}

TEST_F(DataStructures, MapSearchesWithDuplicatesAndManyKeys) {
    CDS_Map m;
    // Enough keys for the halving part of both searches.
    for (int k = 0; k < 100; k += 2) m.Add(R(k), R(k * 10));
    // A second entry under key 40 goes after the first, so 50 even keys plus this one make 51.
    m.Add(R(40), S("second 40"));
    EXPECT_EQ(m.Size(), 51);
    EXPECT_EQ(m.FindValue(R(40)).val, 400);  // the first of equal keys
    // FindNext and FindPrevious pass over every entry equal to the key, duplicates included, even
    // when the key is present.
    EXPECT_EQ(Show(m.FindNext(R(40))), "42");
    EXPECT_EQ(Show(m.FindPrevious(R(40))), "38");
    // For a key that is absent they give the nearest larger or smaller key.
    EXPECT_EQ(Show(m.FindNext(R(41))), "42");
    EXPECT_EQ(Show(m.FindPrevious(R(41))), "40");
    EXPECT_EQ(Show(m.FindPrevious(R(0))), "0");     // nothing smaller: real 0
    EXPECT_EQ(Show(m.FindNext(R(-5))), "0");        // the smallest key
    EXPECT_EQ(Show(m.FindPrevious(S("z"))), "98");  // every key smaller: the last
    // No key is larger than 98, and the answer is the same real 0 that FindPrevious of 0 gave.
    EXPECT_EQ(Show(m.FindNext(R(98))), "0");
    // Delete removes only the first entry with the key, which leaves the text stored under 40.
    m.Delete(R(40));
    EXPECT_EQ(Show(m.FindValue(R(40))), "\"second 40\"");
    // 41 was never a key, and the gap of 1 from 40 or 42 is far beyond the precision.
    EXPECT_FALSE(m.Exists(R(41)));
    EXPECT_EQ(Show(m.FindFirst()), "0");
    EXPECT_EQ(Show(m.FindLast()), "98");
}

TEST_F(DataStructures, PriorityDeleteMovesTheLastPair) {
    CDS_Priority p;
    // Add takes the value first and then its priority. b and c share the lowest priority, 1.
    p.Add(S("a"), R(2));
    p.Add(S("b"), R(1));
    p.Add(S("c"), R(1));
    p.Add(S("d"), R(3));
    // Of the two equal minimums, the earlier added b is the one taken.
    EXPECT_EQ(p.DeleteMin().Text(), "b");  // "d" moves into its place
    // Kind 501, then the 3 pairs that are left.
    EXPECT_EQ(p.WriteToString().substr(0, 16), Int(501) + Int(3));
    EXPECT_EQ(p.FindMax().Text(), "d");
    EXPECT_EQ(p.FindMin().Text(), "c");
    CDS_Priority copy;
    // Reading the written text rebuilds the pairs, so d is still the maximum there and one
    // DeleteMax leaves 2.
    ASSERT_TRUE(copy.ReadFromString(p.WriteToString()));
    EXPECT_EQ(copy.DeleteMax().Text(), "d");
    EXPECT_EQ(copy.Size(), 2);
}

TEST_F(DataStructures, SortIsAnInsertionSortUnderTheTolerance) {
    CDS_List l;
    // Reals and texts mixed. Under precision 1e-8, 1.000000001 and 1 compare equal.
    for (const RValue& v : {R(2), S("x"), R(1.000000001), R(1), S("a"), R(0)}) l.Add(v);
    l.Sort(true);
    std::vector<std::string> got;
    // Show prints 1.000000001 as "1.00" and 1 as "1", which tells the two equal entries apart.
    for (int i = 0; i < l.Size(); ++i) got.push_back(Show(l.GetValue(i)));
    // 1.000000001 and 1 are equal here and keep their order.
    EXPECT_EQ(got, (std::vector<std::string>{"0", "1.00", "1", "2", "\"a\"", "\"x\""}));
    // This sorts the already ascending list downwards. An insertion sort that swaps equal
    // neighbours when descending reverses them, so 1 now comes before 1.00.
    l.Sort(false);
    got.clear();
    for (int i = 0; i < l.Size(); ++i) got.push_back(Show(l.GetValue(i)));
    EXPECT_EQ(got, (std::vector<std::string>{"\"x\"", "\"a\"", "2", "1", "1.00", "0"}));
}

// The insertion sort as games know it, one swap at a time.
std::vector<RValue> ReferenceSort(std::vector<RValue> v, bool ascend) {
    // Entry k sinks left one swap at a time into the sorted prefix v[0..k-1].
    for (size_t k = 1; k < v.size(); ++k) {
        for (size_t j = k; j > 0; --j) {
            const int c = DS_Compare(v[j - 1], v[j]);
            // Ascending stops at the first left neighbour that is not greater, so equal entries
            // keep their order. Descending stops only at one that is strictly greater, so an entry
            // moves past its equals and their order reverses.
            if (ascend ? c <= 0 : c > 0) break;
            std::swap(v[j - 1], v[j]);
        }
    }
    return v;
}

// Random lists over a few pools, each real tagged in its unused text part so
// that the order of equal entries shows: the sort must match the reference
// whether it takes the fast path (a strict order) or not.
TEST_F(DataStructures, SortMatchesTheInsertionSortOnRandomLists) {
    const double inf = INFINITY, nan = std::nan("");
    // Pool two is not transitive under 1e-8: 1 equals 1+5e-9, and 1+5e-9 equals 1+1.2e-8, yet 1 is
    // below 1+1.2e-8. Pool three adds both infinities and NaN. Pool four holds the large and
    // near-zero values that compare equal even at precision 0.
    const std::vector<std::vector<RValue>> pools = {
        {R(0), R(1), R(2), R(-1), R(3.5), S("a"), S("b"), S("")},
        {R(1), R(1 + 5e-9), R(1 + 1.2e-8), R(2), S("a")},  // a chain under the tolerance
        {R(inf), R(-inf), R(0), R(nan), S("x")},
        {R(1e20), R(1e20 + 1e6), R(0), R(1e-13)},
    };
    // A fixed seed draws the same lists on every run, so a failure repeats.
    std::mt19937 gen(7);
    for (double precision : {0.00000001, 0.0}) {
        DS_SetPrecision(precision);
        for (const auto& pool : pools) {
            for (int round = 0; round < 50; ++round) {
                std::vector<RValue> values;
                // Lists of 0 to 11 entries, so empty and single-entry lists occur too.
                const size_t n = gen() % 12;
                for (size_t i = 0; i < n; ++i) {
                    RValue v = pool[gen() % pool.size()];
                    if (v.IsReal()) {  // a real with a kept text tells equal values apart
                        // The index becomes the text, then the value is made a real again with
                        // that text kept, so each real carries where it started.
                        v.SetString(std::to_string(i));
                        v.SetRealKeepingText(v.val);
                    }
                    values.push_back(v);
                }
                for (bool ascend : {true, false}) {
                    CDS_List l;
                    for (const RValue& v : values) l.Add(v);
                    l.Sort(ascend);
                    // The reference sorts the same input with DS_Compare under the same precision.
                    const std::vector<RValue> expect = ReferenceSort(values, ascend);
                    for (size_t i = 0; i < n; ++i) {
                        const RValue& got = l.GetValue(int32_t(i));
                        // The kind is checked first, then the text. Equal reals differ only by
                        // their tag text, and equal texts cannot be told apart anyway.
                        ASSERT_EQ(got.Kind(), expect[i].Kind());
                        std::string all;
                        // The whole input, with each value's text, goes into the failure message.
                        for (const RValue& v : values) all += Show(v) + "/" + v.Text() + " ";
                        ASSERT_EQ(got.Text(), expect[i].Text())
                            << "position " << i << (ascend ? " ascending " : " ") << all
                            << " p=" << precision;
                    }
                }
            }
        }
    }
}

TEST_F(DataStructures, ShufflesDrawFromTheInstalledGenerator) {
    // Static, because the installed lambda captures nothing yet must record each range it is asked
    // for.
    static std::vector<int32_t> ranges;
    ranges.clear();
    SetDataStructureRandom([](int32_t n) {
        ranges.push_back(n);
        // It always answers the top of the range, so every draw can be predicted.
        return n - 1;
    });
    CDS_List l;
    for (int i = 0; i < 3; ++i) l.Add(R(i));
    l.Shuffle();
    EXPECT_EQ(ranges, std::vector<int32_t>(48, 3));  // 8 * n swaps, two draws each
    CDS_Grid g;
    // Width 2 and height 3: 6 cells.
    ASSERT_TRUE(g.Create(2, 3));
    g.Cell_Operation(EGridOp::Set, 0, 0, R(7));
    ranges.clear();
    g.Shuffle();
    // 8 swaps per cell over 6 cells makes 48 swaps, each drawing 4 times.
    EXPECT_EQ(ranges.size(), 4u * 48u);
    // Each swap draws twice in the width range 2, then twice in the height range 3.
    EXPECT_EQ(std::vector<int32_t>(ranges.begin(), ranges.begin() + 4), (std::vector<int32_t>{2, 2, 3, 3}));
    EXPECT_EQ(g.Get_Cell(0, 0).val, 7);  // (1, 2) swapped with itself every time

    // A generator that answers out of range is kept inside.
    SetDataStructureRandom([](int32_t) { return -5; });
    // The list must still hold its 3 entries after every draw returns -5.
    l.Shuffle();
    EXPECT_EQ(l.Size(), 3);
}

TEST_F(DataStructures, GridCellOperationsKeepTheOtherPart) {
    CDS_Grid g;
    ASSERT_TRUE(g.Create(1, 1));
    g.Cell_Operation(EGridOp::Set, 0, 0, S("t"));
    g.Cell_Operation(EGridOp::Multiply, 0, 0, R(3));  // nothing across kinds
    g.Cell_Operation(EGridOp::Add, 0, 0, S("u"));
    // Adding a text to a text appends it.
    EXPECT_EQ(Show(g.Get_Cell(0, 0)), "\"tu\"");
    g.Cell_Operation(EGridOp::Add, 0, 0, R(5));  // set across kinds
    EXPECT_EQ(Show(g.Get_Cell(0, 0)), "5");
    EXPECT_EQ(g.Get_Cell(0, 0).Text(), "tu");  // the text stays and is written
    CDS_Grid copy;
    // The written text carries the text kept in the real cell, so the copy gets it back.
    ASSERT_TRUE(copy.ReadFromString(g.WriteToString()));
    EXPECT_EQ(copy.Get_Cell(0, 0).Text(), "tu");
}

TEST_F(DataStructures, GridToGridClampsAndShifts) {
    struct RCase {
        int x1, y1, x2, y2, xpos, ypos;
        const char* expect;  // destination rows after copying from the numbered source
    } cases[] = {
        {0, 0, 2, 2, 0, 0, "123|456|789"},
        {2, 2, 0, 0, 1, 1, "000|012|045"},    // corners in any order; cut at the edge
        {0, 0, 2, 2, -1, -2, "890|000|000"},  // negative positions move the start
        {-5, -5, 9, 9, 2, 0, "001|004|007"},  // clamped to the source
        {0, 0, 2, 2, 3, 0, "000|000|000"},    // outside the destination
        {1, 1, 1, 1, 2147483647, 0, "000|000|000"},
        {1, 1, 1, 1, -2147483647 - 1, 0, "000|000|000"},
    };
    CDS_Grid src;
    ASSERT_TRUE(src.Create(3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) src.Cell_Operation(EGridOp::Set, x, y, R(y * 3 + x + 1));
    for (const RCase& c : cases) {
        CDS_Grid dst;
        ASSERT_TRUE(dst.Create(3, 3));
        // The rectangle x1..x2, y1..y2 of src lands with its top-left corner at (xpos, ypos). For
        // -1, -2, source (1, 2) with value 8 reaches (0, 0) and (2, 2) with 9 reaches (1, 0),
        // while cells that would land at negative places are dropped. The two extreme xpos cases
        // must leave every cell 0.
        dst.Grid_Operation(EGridOp::Set, src, c.x1, c.y1, c.x2, c.y2, c.xpos, c.ypos);
        std::string rows;
        for (int y = 0; y < 3; ++y) {
            if (y) rows += "|";
            for (int x = 0; x < 3; ++x) rows += ValueToText(dst.Get_Cell(x, y));
        }
        EXPECT_EQ(rows, c.expect) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " at " << c.xpos
                                  << "," << c.ypos;
    }
    // Overlapping copies onto itself, down-left and up-right.
    CDS_Grid g = src;
    // (0,0)-(1,1) copied onto (1,1) of the same grid: (2,2) gets 5, the value (1,1) had before the
    // copy wrote 1 there, so the source is read as it was. The reverse direction below gives (0,0)
    // 5 and (1,1) the 9 from (2,2).
    g.Grid_Operation(EGridOp::Set, g, 0, 0, 1, 1, 1, 1);
    EXPECT_EQ(g.Get_Cell(2, 2).val, 5);
    EXPECT_EQ(g.Get_Cell(1, 1).val, 1);
    g = src;
    g.Grid_Operation(EGridOp::Set, g, 1, 1, 2, 2, 0, 0);
    EXPECT_EQ(g.Get_Cell(0, 0).val, 5);
    EXPECT_EQ(g.Get_Cell(1, 1).val, 9);
}

TEST_F(DataStructures, GridRegionsAndDisksSurviveExtremeArguments) {
    CDS_Grid g;
    ASSERT_TRUE(g.Create(5, 5));
    // 25 cells of 1, so every sum equals the number of cells counted.
    g.Clear(R(1));
    const double nan = std::nan("");
    // The whole int32 range is cut down to the 5 by 5 grid, giving 25.
    EXPECT_EQ(g.Get_Sum(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647), 25);
    EXPECT_EQ(g.Get_Disk_Sum(2, 2, 1e300), 25);
    // A NaN center or radius, a negative radius, or a center far outside all cover no cell and sum
    // to 0.
    EXPECT_EQ(g.Get_Disk_Sum(nan, 2, 1), 0);
    EXPECT_EQ(g.Get_Disk_Sum(2, 2, nan), 0);
    EXPECT_EQ(g.Get_Disk_Sum(2, 2, -1), 0);
    EXPECT_EQ(g.Get_Disk_Sum(1e300, -1e300, 5), 0);
    // The test expects this value as the maximum of a disk that covers no cell.
    EXPECT_EQ(g.Get_Disk_Max(-10, -10, 1), -100000000);
    // Radius 1 around (2, 2) reaches the center and its four neighbours but not the diagonals,
    // which are about 1.41 away. So 5 cells become 2 and the sum rises from 25 to 30.
    g.Disk_Operation(EGridOp::Add, 2, 2, 1, R(1));
    EXPECT_EQ(g.Get_Sum(0, 0, 4, 4), 30);
    // Radius 0 still covers the center cell itself.
    EXPECT_TRUE(g.Value_Disk_Exists(2, 2, 0, R(2)));
    // Column by column: (1, 2) comes before (2, 1).
    EXPECT_EQ(g.Value_Disk_X(2, 2, 1, R(2)), 1);
    EXPECT_EQ(g.Value_Disk_Y(2, 2, 1, R(2)), 2);
}

TEST_F(DataStructures, GridSizes) {
    CDS_Grid g;
    // A negative width is taken as 0, and Create still succeeds.
    EXPECT_TRUE(g.Create(-3, 4));
    EXPECT_EQ(g.Width(), 0);
    EXPECT_EQ(g.Height(), 4);
    EXPECT_FALSE(g.Create(4097, 4096));  // just over the limit
    // The failed Create left the grid as it was.
    EXPECT_EQ(g.Height(), 4);
    EXPECT_FALSE(g.Resize(2147483647, 2147483647));
    EXPECT_TRUE(g.Resize(2, 2));
    g.Cell_Operation(EGridOp::Set, 1, 1, S("k"));
    // Width 1 cuts column 1 and the text at (1, 1) with it. Reading outside the grid gives real 0.
    EXPECT_TRUE(g.Resize(1, 3));
    EXPECT_EQ(Show(g.Get_Cell(1, 1)), "0");
    EXPECT_TRUE(g.Resize(2, 3));
    EXPECT_EQ(Show(g.Get_Cell(1, 1)), "0");  // cut cells do not come back
}

// Texts that must leave a structure as it was: read returns false.
TEST_F(DataStructures, MalformedTextsChangeNothing) {
    const std::string one = Int(1) + kZero;  // count 1 and one value
    // "not hex" is stack kind 101 and count 0 followed by ZZ: unlike the trailing ABC accepted
    // further down, non-hex digits fail the read. "cut value" drops the last two hex digits, one
    // byte of the final text length.
    struct RCase {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not hex", "6500000000000000ZZ"},
        {"short kind", "650000"},
        {"another kind", Int(301) + Int(0)},
        {"no count", Int(101)},
        {"negative count", Int(101) + Int(-1)},
        {"count beyond the data", Int(101) + Int(2) + kZero},
        {"huge count", Int(101) + Int(2147483647)},
        {"cut value", Int(101) + one.substr(0, one.size() - 2)},
        {"bad value kind", Int(101) + Int(1) + Int(7) + "0000000000000000" + Int(0)},
        {"negative text length", Int(101) + Int(1) + Int(1) + "0000000000000000" + Int(-5)},
        {"text past the end", Int(101) + Int(1) + Int(1) + "0000000000000000" + Int(100) + "4142"},
    };
    for (const RCase& c : cases) {
        // Each case starts from a stack holding "kept", which must still be on top after the
        // refused read.
        CDS_Stack s;
        s.Push(S("kept"));
        EXPECT_FALSE(s.ReadFromString(c.text)) << c.what;
        EXPECT_EQ(s.Size(), 1) << c.what;
        EXPECT_EQ(s.Top().Text(), "kept") << c.what;
    }
    CDS_Stack s;
    EXPECT_TRUE(s.ReadFromString(Int(101) + one + "ABC"));  // trailing bytes and an odd digit are ignored
    EXPECT_EQ(s.Size(), 1);

    // Each queue text describes a one-slot array with index fields that do not fit it, and the
    // queue must keep its single entry 5.
    struct RQueueCase {
        const char* what;
        std::string text;
    } queues[] = {
        {"last after first", Int(201) + Int(0) + Int(1) + Int(1) + kZero},
        {"first past the array", Int(201) + Int(2) + Int(0) + Int(1) + kZero},
        {"negative last", Int(201) + Int(0) + Int(-1) + Int(1) + kZero},
    };
    for (const RQueueCase& c : queues) {
        CDS_Queue q;
        q.Enqueue(R(5));
        EXPECT_FALSE(q.ReadFromString(c.text)) << c.what;
        EXPECT_EQ(q.Size(), 1) << c.what;
        EXPECT_EQ(q.Head().val, 5) << c.what;
    }
    CDS_Grid g;
    ASSERT_TRUE(g.Create(1, 1));
    // A 65536 by 65536 grid, a negative width, and 2 by 1 cells with only one value given are all
    // refused, and the 1 by 1 grid stays.
    EXPECT_FALSE(g.ReadFromString(Int(601) + Int(65536) + Int(65536) + kZero));
    EXPECT_FALSE(g.ReadFromString(Int(601) + Int(-1) + Int(0)));
    EXPECT_FALSE(g.ReadFromString(Int(601) + Int(2) + Int(1) + kZero));
    EXPECT_EQ(g.Width(), 1);
    CDS_Map m;
    EXPECT_FALSE(m.ReadFromString(Int(401) + one));  // keys without values
}

TEST_F(DataStructures, EveryKindRoundTrips) {
    CDS_Stack s;
    s.Push(R(1.5));
    // A non-ASCII text must come back byte for byte, so both written texts match.
    s.Push(S("ü"));
    CDS_Stack s2;
    ASSERT_TRUE(s2.ReadFromString(s.WriteToString()));
    EXPECT_EQ(s2.WriteToString(), s.WriteToString());
    // Kind 101 and a count of 2.
    EXPECT_EQ(s.WriteToString().substr(0, 16), Int(101) + Int(2));

    CDS_List l;
    l.Add(S("a"));
    CDS_List l2;
    ASSERT_TRUE(l2.ReadFromString(l.WriteToString()));
    EXPECT_EQ(l2.GetValue(0).Text(), "a");
    // A text value: kind 1 (kZero shows kind 0 for a real), eight zero bytes for the real part,
    // length 1, and then the text's bytes in hex.
    EXPECT_EQ(l.WriteToString(), Int(301) + Int(1) + Int(1) + "0000000000000000" + Int(1) + "61");

    CDS_Grid g;
    ASSERT_TRUE(g.Create(2, 1));
    g.Cell_Operation(EGridOp::Set, 1, 0, R(2));
    // Cell (0, 0) is the real 0. Cell (1, 0) is kind 0 with the eight bytes of the 2 set above and
    // an empty text.
    EXPECT_EQ(g.WriteToString(), Int(601) + Int(2) + Int(1) + kZero + Int(0) + "0000000000000040" + Int(0));
}
}  // namespace
