// Function_DS_Bind: the data-structure built-ins over Support_Data_Structures.
//
// Argument 0 of every function but the creators and ds_set_precision names a
// structure (rounded); a missing one is reported once, by Find, and the
// function then does nothing. Rows are in registration order.
#include "bind/Function_DS_Bind.h"
#include "core/Function_Random.h"

#include "bind/Function_Bind.h"
#include "library/Support_Data_Structures.h"
#include "script/Code_Error.h"

namespace {
// Looks up the structure of kind T whose id is the argument converted by ArgInt. A missing id is
// reported here and gives null, and every caller in this file checks the pointer before use.
template <class T>
T* Find(const RValue& id) {
    T* p = DS_Table<T>().Get(ArgInt(id));
    if (!p) RuntimeError("Data structure with index does not exist.", false);
    return p;
}

// Grid creation and resizing both use this message. Their Create and Resize calls return false
// when the requested size is over the limit it states.
void ReportGridTooLarge() {
    RuntimeError("Grid too large: at most 16777216 cells.", false);
}

// A method of the structure that argument 0 names, arguments 1.. converted.
template <auto M>
void DS(RValue& result, CInstance* self, CInstance* other, int argc, const RValue* args) {
    using C = typename bindimpl::Signature<decltype(M)>::Object;
    // The structure class is read off the member pointer's object type, so DS<&CDS_List::Add>
    // looks up a CDS_List. BindMethod is given Find<C> as its lookup, so a bad id gets the same
    // report as in the hand-written functions below.
    BindMethod<M, Find<C>>(result, self, other, argc, args);
}

template <class T>
void F_Create(RValue& result, CInstance*, CInstance*, int, const RValue*) {
    // The id the table hands out for the new structure becomes the script result as a real.
    result.SetReal(DS_Table<T>().Create());
}

template <class T>
void F_Destroy(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    // Destroy runs only after a successful lookup, so a bad id is reported once and the table is
    // left untouched.
    if (Find<T>(ArgAt(argc, args, 0))) DS_Table<T>().Destroy(ArgInt(args[0]));
}

template <class T>
void F_Copy(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    T* dst = Find<T>(ArgAt(argc, args, 0));
    // The source is looked up only when the destination exists, so a call with two bad ids reports
    // once, not twice. Assign runs only when both are found.
    T* src = dst ? Find<T>(ArgAt(argc, args, 1)) : nullptr;
    if (src) dst->Assign(*src);
}

// A read reports nothing: text that is not this kind's leaves the structure as it was.
template <class T>
void F_Read(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    // Argument 1 is taken as text, and the structure parses it with its own kind's reader.
    if (T* p = Find<T>(ArgAt(argc, args, 0))) p->ReadFromString(ArgAt(argc, args, 1).Text());
}

void F_GridCreate(RValue& result, CInstance*, CInstance*, int argc, const RValue* args) {
    // The grid is built in a local first, so a size over the limit is reported and returns -1
    // without taking an id from the table.
    CDS_Grid grid;
    if (!grid.Create(ArgInt(ArgAt(argc, args, 0)), ArgInt(ArgAt(argc, args, 1)))) {
        ReportGridTooLarge();
        result.SetReal(-1);
        return;
    }
    // The table makes a fresh entry, and the prepared grid is then moved over it.
    const int32_t id = DS_Table<CDS_Grid>().Create();
    *DS_Table<CDS_Grid>().Get(id) = std::move(grid);
    result.SetReal(id);
}

void F_GridResize(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    CDS_Grid* g = Find<CDS_Grid>(ArgAt(argc, args, 0));
    // Resize is tried only on a found grid, and a false return gets the same size report as
    // creation.
    if (g && !g->Resize(ArgInt(ArgAt(argc, args, 1)), ArgInt(ArgAt(argc, args, 2)))) ReportGridTooLarge();
}

// The set / add / multiply families: (id, x, y, val), (id, x1, y1, x2, y2, val),
// (id, xm, ym, r, val) and (id, source, x1, y1, x2, y2, xpos, ypos).
template <EGridOp op>
void F_GridCell(RValue&, CInstance*, CInstance*, int argc, const RValue* a) {
    // x and y are rounded by ArgInt, while the value is passed on as an RValue, so a cell can
    // receive a real or a text.
    if (CDS_Grid* g = Find<CDS_Grid>(ArgAt(argc, a, 0)))
        g->Cell_Operation(op, ArgInt(ArgAt(argc, a, 1)), ArgInt(ArgAt(argc, a, 2)), ArgAt(argc, a, 3));
}

template <EGridOp op>
void F_GridRegion(RValue&, CInstance*, CInstance*, int argc, const RValue* a) {
    // The four corner coordinates are rounded, and the value is passed through unconverted, as for
    // single cells.
    if (CDS_Grid* g = Find<CDS_Grid>(ArgAt(argc, a, 0)))
        g->Region_Operation(op, ArgInt(ArgAt(argc, a, 1)), ArgInt(ArgAt(argc, a, 2)),
                            ArgInt(ArgAt(argc, a, 3)), ArgInt(ArgAt(argc, a, 4)), ArgAt(argc, a, 5));
}

template <EGridOp op>
void F_GridDisk(RValue&, CInstance*, CInstance*, int argc, const RValue* a) {
    // The centre and radius are passed as raw reals, not rounded, so a disk at x 2.5 with radius
    // 1.5 reaches Disk_Operation with those fractions.
    if (CDS_Grid* g = Find<CDS_Grid>(ArgAt(argc, a, 0)))
        g->Disk_Operation(op, ArgAt(argc, a, 1).val, ArgAt(argc, a, 2).val, ArgAt(argc, a, 3).val,
                          ArgAt(argc, a, 4));
}

template <EGridOp op>
void F_GridGrid(RValue&, CInstance*, CInstance*, int argc, const RValue* a) {
    CDS_Grid* g = Find<CDS_Grid>(ArgAt(argc, a, 0));
    // The source is looked up only after the destination is found, so a non-null src also means g
    // is non-null, and the one early return covers both misses.
    CDS_Grid* src = g ? Find<CDS_Grid>(ArgAt(argc, a, 1)) : nullptr;
    if (!src) return;
    int32_t n[6];
    // Arguments 2 to 7 are rounded, in order, into the six coordinate slots.
    for (int i = 0; i < 6; ++i) n[i] = ArgInt(ArgAt(argc, a, 2 + i));
    g->Grid_Operation(op, *src, n[0], n[1], n[2], n[3], n[4], n[5]);
}

using S = CDS_Stack;
using Q = CDS_Queue;
using L = CDS_List;
using M = CDS_Map;
using P = CDS_Priority;
using G = CDS_Grid;
}  // namespace

// The third field of each row is its argument count; it is 1 for rows that take only the structure
// id.
void RegisterDataStructureFunctions() {
    // RandomBelow is handed over as a routine rather than called here, so each shuffle uses the
    // generator's state at the moment it runs.
    SetDataStructureRandom(RandomBelow);  // shuffles draw from the game's one generator
    // Grid create, resize and the cell, region, disk and grid-region families use the hand-written
    // adapters above, because they round some arguments, pass others through as values, or report
    // the size limit. Every other row binds a structure method directly through DS<>.
    AddFunctions({
        {"ds_set_precision", Bind<DS_SetPrecision>, 1},

        {"ds_stack_create", F_Create<S>, 0},
        {"ds_stack_destroy", F_Destroy<S>, 1},
        {"ds_stack_clear", DS<&S::Clear>, 1},
        {"ds_stack_copy", F_Copy<S>, 2},
        {"ds_stack_size", DS<&S::Size>, 1},
        {"ds_stack_empty", DS<&S::Empty>, 1},
        {"ds_stack_push", DS<&S::Push>, 2},
        {"ds_stack_pop", DS<&S::Pop>, 1},
        {"ds_stack_top", DS<&S::Top>, 1},
        {"ds_stack_write", DS<&S::WriteToString>, 1},
        {"ds_stack_read", F_Read<S>, 2},

        {"ds_queue_create", F_Create<Q>, 0},
        {"ds_queue_destroy", F_Destroy<Q>, 1},
        {"ds_queue_clear", DS<&Q::Clear>, 1},
        {"ds_queue_copy", F_Copy<Q>, 2},
        {"ds_queue_size", DS<&Q::Size>, 1},
        {"ds_queue_empty", DS<&Q::Empty>, 1},
        {"ds_queue_enqueue", DS<&Q::Enqueue>, 2},
        {"ds_queue_dequeue", DS<&Q::Dequeue>, 1},
        {"ds_queue_head", DS<&Q::Head>, 1},
        {"ds_queue_tail", DS<&Q::Tail>, 1},
        {"ds_queue_write", DS<&Q::WriteToString>, 1},
        {"ds_queue_read", F_Read<Q>, 2},

        {"ds_list_create", F_Create<L>, 0},
        {"ds_list_destroy", F_Destroy<L>, 1},
        {"ds_list_clear", DS<&L::Clear>, 1},
        {"ds_list_copy", F_Copy<L>, 2},
        {"ds_list_size", DS<&L::Size>, 1},
        {"ds_list_empty", DS<&L::Empty>, 1},
        {"ds_list_add", DS<&L::Add>, 2},
        {"ds_list_insert", DS<&L::Insert>, 3},
        {"ds_list_replace", DS<&L::Replace>, 3},
        {"ds_list_delete", DS<&L::Delete>, 2},
        {"ds_list_find_index", DS<&L::Find>, 2},
        {"ds_list_find_value", DS<&L::GetValue>, 2},
        {"ds_list_sort", DS<&L::Sort>, 2},
        {"ds_list_shuffle", DS<&L::Shuffle>, 1},
        {"ds_list_write", DS<&L::WriteToString>, 1},
        {"ds_list_read", F_Read<L>, 2},

        {"ds_map_create", F_Create<M>, 0},
        {"ds_map_destroy", F_Destroy<M>, 1},
        {"ds_map_clear", DS<&M::Clear>, 1},
        {"ds_map_copy", F_Copy<M>, 2},
        {"ds_map_size", DS<&M::Size>, 1},
        {"ds_map_empty", DS<&M::Empty>, 1},
        {"ds_map_add", DS<&M::Add>, 3},
        {"ds_map_replace", DS<&M::Replace>, 3},
        {"ds_map_delete", DS<&M::Delete>, 2},
        {"ds_map_exists", DS<&M::Exists>, 2},
        {"ds_map_find_value", DS<&M::FindValue>, 2},
        {"ds_map_find_previous", DS<&M::FindPrevious>, 2},
        {"ds_map_find_next", DS<&M::FindNext>, 2},
        {"ds_map_find_first", DS<&M::FindFirst>, 1},
        {"ds_map_find_last", DS<&M::FindLast>, 1},
        {"ds_map_write", DS<&M::WriteToString>, 1},
        {"ds_map_read", F_Read<M>, 2},

        {"ds_priority_create", F_Create<P>, 0},
        {"ds_priority_destroy", F_Destroy<P>, 1},
        {"ds_priority_clear", DS<&P::Clear>, 1},
        {"ds_priority_copy", F_Copy<P>, 2},
        {"ds_priority_size", DS<&P::Size>, 1},
        {"ds_priority_empty", DS<&P::Empty>, 1},
        {"ds_priority_add", DS<&P::Add>, 3},
        {"ds_priority_change_priority", DS<&P::Change>, 3},
        {"ds_priority_find_priority", DS<&P::FindPriority>, 2},
        {"ds_priority_delete_value", DS<&P::DeleteValue>, 2},
        {"ds_priority_delete_min", DS<&P::DeleteMin>, 1},
        {"ds_priority_find_min", DS<&P::FindMin>, 1},
        {"ds_priority_delete_max", DS<&P::DeleteMax>, 1},
        {"ds_priority_find_max", DS<&P::FindMax>, 1},
        {"ds_priority_write", DS<&P::WriteToString>, 1},
        {"ds_priority_read", F_Read<P>, 2},

        {"ds_grid_create", F_GridCreate, 2},
        {"ds_grid_destroy", F_Destroy<G>, 1},
        {"ds_grid_copy", F_Copy<G>, 2},
        {"ds_grid_resize", F_GridResize, 3},
        {"ds_grid_width", DS<&G::Width>, 1},
        {"ds_grid_height", DS<&G::Height>, 1},
        {"ds_grid_clear", DS<&G::Clear>, 2},
        {"ds_grid_set", F_GridCell<EGridOp::Set>, 4},
        {"ds_grid_add", F_GridCell<EGridOp::Add>, 4},
        {"ds_grid_multiply", F_GridCell<EGridOp::Multiply>, 4},
        {"ds_grid_set_region", F_GridRegion<EGridOp::Set>, 6},
        {"ds_grid_add_region", F_GridRegion<EGridOp::Add>, 6},
        {"ds_grid_multiply_region", F_GridRegion<EGridOp::Multiply>, 6},
        {"ds_grid_set_disk", F_GridDisk<EGridOp::Set>, 5},
        {"ds_grid_add_disk", F_GridDisk<EGridOp::Add>, 5},
        {"ds_grid_multiply_disk", F_GridDisk<EGridOp::Multiply>, 5},
        {"ds_grid_set_grid_region", F_GridGrid<EGridOp::Set>, 8},
        {"ds_grid_add_grid_region", F_GridGrid<EGridOp::Add>, 8},
        {"ds_grid_multiply_grid_region", F_GridGrid<EGridOp::Multiply>, 8},
        {"ds_grid_get", DS<&G::Get_Cell>, 3},
        {"ds_grid_get_sum", DS<&G::Get_Sum>, 5},
        {"ds_grid_get_max", DS<&G::Get_Max>, 5},
        {"ds_grid_get_min", DS<&G::Get_Min>, 5},
        {"ds_grid_get_mean", DS<&G::Get_Mean>, 5},
        {"ds_grid_get_disk_sum", DS<&G::Get_Disk_Sum>, 4},
        {"ds_grid_get_disk_min", DS<&G::Get_Disk_Min>, 4},
        {"ds_grid_get_disk_max", DS<&G::Get_Disk_Max>, 4},
        {"ds_grid_get_disk_mean", DS<&G::Get_Disk_Mean>, 4},
        {"ds_grid_value_exists", DS<&G::Value_Exists>, 6},
        {"ds_grid_value_x", DS<&G::Value_X>, 6},
        {"ds_grid_value_y", DS<&G::Value_Y>, 6},
        {"ds_grid_value_disk_exists", DS<&G::Value_Disk_Exists>, 5},
        {"ds_grid_value_disk_x", DS<&G::Value_Disk_X>, 5},
        {"ds_grid_value_disk_y", DS<&G::Value_Disk_Y>, 5},
        {"ds_grid_shuffle", DS<&G::Shuffle>, 1},
        {"ds_grid_write", DS<&G::WriteToString>, 1},
        {"ds_grid_read", F_Read<G>, 2},
    });
}
