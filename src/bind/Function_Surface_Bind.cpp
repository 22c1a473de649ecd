// Function_Surface_Bind: the surface built-ins, whose routines are in
// graphics/Graphics_Surface.
#include "bind/Function_Surface_Bind.h"

#include "bind/Function_Bind.h"
#include "bind/Function_Sprite_Bind.h"
#include "data/Room_Class.h"
#include "graphics/Graphics_Surface.h"
#include "library/Function_Filename.h"
#include "runtime/Room_Draw.h"
#include "script/Code_Error.h"

namespace {
bool SurfaceArg(int argc, const RValue* args, int arg) {
    // The surface id is the argument rounded the way ArgInt rounds it.
    return Surface_Exists(ArgInt(ArgAt(argc, args, arg)));
}

// The routine when every surface its arguments `first` (and `second`, unless
// -1) name exists; else the error.
template <TRoutine Routine, int first = 0, int second = -1>
void IfSurface(RValue& r, CInstance* self, CInstance* other, int argc, const RValue* args) {
    // The `first` argument is checked before `second`, and -1 turns off the second check. For
    // surface_copy and surface_copy_part these are the destination (argument 0) and the source
    // (argument 3). On failure the routine never runs, so `r` keeps whatever it held.
    if (!SurfaceArg(argc, args, first) || (second >= 0 && !SurfaceArg(argc, args, second))) {
        RuntimeError(kMissingSurface, false);
        return;
    }
    Routine(r, self, other, argc, args);
}

int surface_create_ext(int, int) {
    // Gives -1 for any width and height.
    return -1;
}

void RoomSize(double& w, double& h) {
    // Without a world or a current room the size is 0 by 0, and that becomes the extent passed to
    // the tiled draw.
    const CRoom* room = Room_World() ? Room_World()->CurrentRoom() : nullptr;
    w = room ? room->r_width : 0;
    h = room ? room->r_height : 0;
}

void DrawTiledExt(int id, double x, double y, double xscale, double yscale, int32_t colour, double alpha) {
    double w = 0, h = 0;
    RoomSize(w, h);
    // The room's width and height bound the area that the tiles cover.
    draw_surface_tiled_ext(id, x, y, xscale, yscale, colour, alpha, w, h);
}

void DrawTiled(int id, double x, double y) {
    // Unscaled, with colour 0xFFFFFF and alpha 1.
    DrawTiledExt(id, x, y, 1, 1, 0xFFFFFF, 1);
}

void Report(const char* error) {
    // A null return means there is nothing to report; any other text is raised as a non-fatal
    // error.
    if (error) RuntimeError(error, false);
}

void F_SurfaceSave(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    // The file name goes through MapGamePath before saving; the script result is left untouched.
    Report(surface_save(ArgInt(ArgAt(argc, args, 0)), MapGamePath(ArgAt(argc, args, 1).Text())));
}

void F_SurfaceSavePart(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    Report(surface_save_part(ArgInt(ArgAt(argc, args, 0)), MapGamePath(ArgAt(argc, args, 1).Text()),
                             ArgInt(ArgAt(argc, args, 2)), ArgInt(ArgAt(argc, args, 3)),
                             ArgInt(ArgAt(argc, args, 4)), ArgInt(ArgAt(argc, args, 5))));
}

void SurfaceCopy(int dest, int x, int y, int src) {
    const RSurface* s = Surface_Get(src);
    // Copies the whole source, from (0, 0) with its full width and height, to (x, y) in dest. It
    // is reached only through IfSurface with arguments 0 and 3, so both surfaces have been checked
    // before `s` is read.
    Surface_Copy_Part(dest, x, y, src, 0, 0, s->w, s->h);
}
}  // namespace

void RegisterSurfaceFunctions() {
    // Installing the hook here lets the sprite and background *_from_surface functions read
    // surfaces.
    SetSurfaceCaptureHook(Surface_Capture);
    // Drawing, saving, pixel reads and copies go through IfSurface; creating, freeing, existence
    // checks and size queries do not.
    AddFunctions({
        {"surface_create", Bind<surface_create>, 2},
        {"surface_create_ext", Bind<surface_create_ext>, 2},
        {"surface_free", Bind<Surface_Free>, 1},
        {"surface_exists", Bind<Surface_Exists>, 1},
        {"surface_get_width", Bind<surface_get_width>, 1},
        {"surface_get_height", Bind<surface_get_height>, 1},
        {"surface_get_texture", Bind<surface_get_texture>, 1},
        {"surface_set_target", Bind<Surface_Set_Target>, 1},
        {"surface_reset_target", Bind<Surface_Reset_Target>, 0},
        {"draw_surface", IfSurface<Bind<draw_surface>>, 3},
        {"draw_surface_ext", IfSurface<Bind<draw_surface_ext>>, 8},
        {"draw_surface_stretched", IfSurface<Bind<draw_surface_stretched>>, 5},
        {"draw_surface_stretched_ext", IfSurface<Bind<draw_surface_stretched_ext>>, 7},
        {"draw_surface_part", IfSurface<Bind<draw_surface_part>>, 7},
        {"draw_surface_part_ext", IfSurface<Bind<draw_surface_part_ext>>, 11},
        {"draw_surface_general", IfSurface<Bind<draw_surface_general>>, 15},
        {"draw_surface_tiled", IfSurface<Bind<DrawTiled>>, 3},
        {"draw_surface_tiled_ext", IfSurface<Bind<DrawTiledExt>>, 7},
        {"surface_save", IfSurface<F_SurfaceSave>, 2},
        {"surface_save_part", IfSurface<F_SurfaceSavePart>, 6},
        {"surface_getpixel", IfSurface<Bind<Surface_Get_Pixel>>, 3},
        {"surface_copy", IfSurface<Bind<SurfaceCopy>, 0, 3>, 4},
        {"surface_copy_part", IfSurface<Bind<Surface_Copy_Part>, 0, 3>, 8},
    });
}
