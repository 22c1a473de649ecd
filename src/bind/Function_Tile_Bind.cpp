// Function_Tile_Bind: the tile functions, as rows over the tile routines of the
// current room.
#include "bind/Function_Tile_Bind.h"

#include <type_traits>

#include "bind/Function_Bind.h"
#include "runtime/Room_Tiles.h"

namespace {
// A field of the tile with that id; 0 when no tile has it (reported).
template <auto Field>
auto TileGet(int32_t id) {
    using T = std::remove_cvref_t<decltype(RTile{}.*Field)>;
    // TileOfId yields null for an id no tile of the current room carries. T is the field's own
    // type with const and reference removed, so T{} is value-initialised: 0 for a number field and
    // false for a bool field.
    const RTile* t = TileOfId(id);
    // The pointer-to-member Field picks the column, so each getter row is its own instantiation
    // reading one RTile member. For example, tile_get_left reads xo and tile_get_background reads
    // index.
    return t ? t->*Field : T{};
}
}  // namespace

// Each row gives the script name, the routine wrapped by Bind, and the argument count the script
// call must supply. Every getter takes only the tile id. The setters take the id plus their
// values, for example three arguments for tile_set_position.
void RegisterTileFunctions() {
    // Getters and setters are separate routines, so a field can be read here without any setter
    // for it, and the reverse.
    AddFunctions({
        {"tile_get_x", Bind<TileGet<&RTile::x>>, 1},
        {"tile_get_y", Bind<TileGet<&RTile::y>>, 1},
        {"tile_get_left", Bind<TileGet<&RTile::xo>>, 1},
        {"tile_get_top", Bind<TileGet<&RTile::yo>>, 1},
        {"tile_get_width", Bind<TileGet<&RTile::w>>, 1},
        {"tile_get_height", Bind<TileGet<&RTile::h>>, 1},
        {"tile_get_depth", Bind<TileGet<&RTile::depth>>, 1},
        {"tile_get_visible", Bind<TileGet<&RTile::visible>>, 1},
        {"tile_get_xscale", Bind<TileGet<&RTile::xscale>>, 1},
        {"tile_get_yscale", Bind<TileGet<&RTile::yscale>>, 1},
        {"tile_get_blend", Bind<TileGet<&RTile::blend>>, 1},
        {"tile_get_alpha", Bind<TileGet<&RTile::alpha>>, 1},
        {"tile_get_background", Bind<TileGet<&RTile::index>>, 1},
        {"tile_set_position", Bind<TileSetPosition>, 3},
        {"tile_set_visible", Bind<TileSetVisible>, 2},
        {"tile_set_background", Bind<TileSetBackground>, 2},
        {"tile_set_region", Bind<TileSetRegion>, 5},
        {"tile_set_depth", Bind<TileSetDepth>, 2},
        {"tile_set_scale", Bind<TileSetScale>, 3},
        {"tile_set_blend", Bind<TileSetBlend>, 2},
        {"tile_set_alpha", Bind<TileSetAlpha>, 2},
        {"tile_add", Bind<TileAdd>, 8},
        {"tile_delete", Bind<TileDelete>, 1},
        {"tile_exists", Bind<TileExists>, 1},
        {"tile_find", Bind<TileFind>, 3},
        {"tile_delete_at", Bind<TileDeleteAt>, 3},
        {"tile_layer_hide", Bind<TileLayerHide>, 1},
        {"tile_layer_show", Bind<TileLayerShow>, 1},
        {"tile_layer_delete", Bind<TileLayerDelete>, 1},
        {"tile_layer_shift", Bind<TileLayerShift>, 3},
        {"tile_layer_find", Bind<TileLayerFind>, 3},
        {"tile_layer_delete_at", Bind<TileLayerDeleteAt>, 3},
        {"tile_layer_depth", Bind<TileLayerDepth>, 2},
    });
}
