// Run_Draw_World: the running world as the room drawer sees it. Joins the
// step's draw hooks (Run_Draw.h) to the room drawer (graphics/Room_Draw.h).
#include <algorithm>

#include "graphics/Graphics_Main.h"
#include "runtime/Event_Run.h"
#include "runtime/Particle_Main.h"
#include "runtime/Room_Draw.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Draw.h"
#include "runtime/Run_Main.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"

namespace {

// Answers the room drawer from the current live room and the game state. Each room query re-reads
// CurrentRoom and gives an empty answer when there is none.
class CWorldDraw : public IRoomDrawWorld {
  public:
    CRoom* CurrentRoom() override { return ::CurrentRoom(); }

    void SortForDrawing() override {
        CLiveRoom* room = ::CurrentRoom();
        if (!room) return;
        room->r_inst.SortInstances();
        // Tiles with a larger depth come first. The sort is stable, so tiles of equal depth keep
        // their existing order.
        std::stable_sort(room->r_tile.begin(), room->r_tile.end(),
                         [](const RTile& a, const RTile& b) { return a.depth > b.depth; });
    }

    int InstanceCount() override {
        CLiveRoom* room = ::CurrentRoom();
        return room ? room->r_inst.Count() : 0;
    }

    CInstance* InstanceAt(int n) override {
        CLiveRoom* room = ::CurrentRoom();
        return room ? room->r_inst.At(n) : nullptr;
    }

    RDrawInstance Fields(const CInstance* i) override {
        RDrawInstance f;
        f.x = i->i_x;
        f.y = i->i_y;
        f.depth = i->i_depth;
        f.visible = i->i_visible;
        f.marked = i->i_marked;
        f.sprite_index = i->i_spriteindex;
        f.image_index = i->i_imageindex;
        f.image_xscale = i->i_imagescalex;
        f.image_yscale = i->i_imagescaley;
        f.image_angle = i->i_imageangle;
        f.image_blend = i->i_imageblend;
        f.image_alpha = i->i_imagealpha;
        return f;
    }

    bool PerformDrawEvent(CInstance* inst) override {
        // Returns false when neither the object nor any ancestor has a draw event, so the drawer
        // handles the instance itself. Otherwise the instance runs the event as both self and
        // other.
        if (!HasEventRecursive(inst->i_objectindex, EV_DRAW)) return false;
        PerformEvent(inst, inst, EV_DRAW, 0);
        return true;
    }

    bool FollowTarget(int32_t index, double& x, double& y) override {
        CLiveRoom* room = ::CurrentRoom();
        if (!room) return false;
        CInstance* target = nullptr;
        // Values above 99999 are instance ids. Smaller values are object indexes, resolved to the
        // first unmarked instance of the object or its descendants. Marked instances are never
        // followed.
        if (index > 99999) {
            target = room->r_inst.Find(index);
            if (target && target->i_marked) target = nullptr;
        } else {
            for (int n = 0; n < room->r_inst.ObjNumberRecursive(index) && !target; ++n) {
                CInstance* i = room->r_inst.ObjInstanceRecursive(index, n);
                if (!i->i_marked) target = i;
            }
        }
        // With no target, x and y are left untouched.
        if (!target) return false;
        x = target->i_x;
        y = target->i_y;
        return true;
    }

    double Score() override { return GameState().score; }
    double Lives() override { return GameState().lives; }
    double Health() override { return GameState().health; }

    bool ParticleDepthBelow(double below, double& depth) override { return PartDepthBelow(below, depth); }
    void DrawParticles(double depth) override { PartDrawDepth(depth); }
};

// Lives at namespace scope, so the pointer passed to Room_Set_World stays valid for the whole run.
CWorldDraw g_world;

// The region is set when a room is entered (GotoRoom).
void DrawCurrentRoom() {
    DrawRoom();
}

}  // namespace

// Must run before the step draws; until then RunDrawRoom and RunShowFrame do nothing.
void InstallRoomDrawing() {
    Room_Set_World(&g_world);
    DrawHooks().drawRoom = DrawCurrentRoom;
    DrawHooks().showFrame = screen_refresh;
}
