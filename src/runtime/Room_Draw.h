// Room_Draw: turning the current room into a picture.
//
// The running world (rooms, instances, events) lives in src/runtime; room
// drawing reaches it only through IRoomDrawWorld, which the world installs
// with Room_Set_World. DrawRoom is the entry the game step calls.
//
// Order of one room draw: views follow their instances; for each visible view
// (or once for the whole room) the background colour, the background layers,
// then tiles, instances and particle systems merged by depth, then the
// foregrounds and the cursor sprite; finally the caption.
#pragma once

#include <cstdint>
#include <string>

class CInstance;
class CRoom;

// What drawing reads of an instance.
struct RDrawInstance {
    double x = 0, y = 0, depth = 0;
    bool visible = true;
    bool marked = false;  // destroyed, awaiting removal
    int32_t sprite_index = -1;
    double image_index = 0;
    double image_xscale = 1, image_yscale = 1, image_angle = 0;
    int32_t image_blend = 0xFFFFFF;
    double image_alpha = 1;
};

class IRoomDrawWorld {
  public:
    virtual ~IRoomDrawWorld() = default;
    // The live current room (layers, views, tiles, size, colours); null: nothing to draw.
    virtual CRoom* CurrentRoom() = 0;
    // Sorts the active instances and the room's tiles by depth, larger first, stable.
    virtual void SortForDrawing() = 0;
    virtual int InstanceCount() = 0;
    virtual CInstance* InstanceAt(int n) = 0;
    virtual RDrawInstance Fields(const CInstance* inst) = 0;
    // Runs the draw event when the instance's object or an ancestor has one;
    // false when there is none (the sprite is then drawn).
    virtual bool PerformDrawEvent(CInstance* inst) = 0;
    // The position of what a view follows: index > 99999 an instance id, else
    // the first unmarked active instance of that object or its descendants.
    virtual bool FollowTarget(int32_t index, double& x, double& y) = 0;
    // Caption values.
    virtual double Score() { return 0; }
    virtual double Lives() { return 0; }
    virtual double Health() { return 100; }
    // Particle systems that draw themselves: the highest depth strictly below
    // `below` (false when none), and drawing those within 0.01 of `depth`.
    virtual bool ParticleDepthBelow(double /*below*/, double& /*depth*/) { return false; }
    virtual void DrawParticles(double /*depth*/) {}
};

void Room_Set_World(IRoomDrawWorld* world);  // null: no world (nothing is drawn)
IRoomDrawWorld* Room_World();

// The room draw of one step (also screen_redraw, transitions).
void DrawRoom();
void Room_Draw_All();
// Draws what falls into the room rectangle (left, top, right, bottom) into the current viewport.
void Room_Draw_View(double left, double top, double right, double bottom);
void Room_Follow_Views();
// At room start: the region takes the size of the room or of the views' ports.
void Room_Set_Region();

// The caption parts and the cursor sprite (built-in variables of the game).
struct RCaptionState {
    bool show_score = true, show_lives = false, show_health = false;
    bool score_set = false;  // the game assigned show_score itself
    std::string caption_score = "Score: ", caption_lives = "Lives: ", caption_health = "Health: ";
    int32_t cursor_sprite = -1;
    int32_t cursor_frame = 0;  // 0 at game start, +1 per step
};
RCaptionState& Room_Caption();
// The caption as the room draw sets it.
std::string Room_Build_Caption(const CRoom& room);

// screen_redraw: the room draw, then the frame is shown and the next one begun.
void screen_redraw();
// F9: "screenshot" + n + ".png" in the working folder, n the first free number from 100.
void Screenshot_Save();
