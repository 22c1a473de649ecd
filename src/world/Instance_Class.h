// Instance_Class: an instance of an object (CInstance) with its self-correcting
// motion fields, and the instance lists of a room (CInstanceList): the active
// list, the deactivated list, and per object the direct and recursive lists.
//
// The `Instances` namespace is the view of the current room's lists that script
// code addresses (`with`, `other`, object indices and instance ids). With no
// room entered it works on a standalone list (tests, constant evaluation).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Variable_Class.h"
#include "data/Sprite_Mask.h"

class CObject;

class CInstance {
  public:
    static constexpr int kAlarms = 12;

    // Create: takes sprite, mask, depth, solid, visible and persistent from the
    // object (when it exists), sets the defaults and computes the box.
    CInstance(int32_t id, int32_t objectindex, double x, double y);

    int32_t i_id;
    int32_t i_spriteindex = -1;
    double i_imageindex = 0, i_imagespeed = 1;
    double i_imagescalex = 1, i_imagescaley = 1;
    double i_imageangle = 0, i_imagealpha = 1;
    int32_t i_imageblend = 0xFFFFFF;
    int32_t i_maskindex = -1;
    double i_depth = 0;
    double i_x, i_y;
    double i_xstart, i_ystart;
    double i_xprevious, i_yprevious;
    double i_speed = 0;  // the direction and the components are read through Direction(), HSpeed(), VSpeed()
    double i_friction = 0;
    double i_gravitydir = 270, i_gravity = 0;
    TRect i_bbox;
    bool i_visible = true, i_solid = false, i_persistent = false;
    int32_t i_objectindex;
    CObject* i_object = nullptr;
    std::array<int32_t, kAlarms> i_timer;
    CVariableList i_vars;
    bool i_marked = false;  // destroyed, awaiting removal
    bool i_deactivated = false;
    int32_t i_timelineindex = -1;
    double i_timelineposition = 0, i_timelinespeed = 1;
    bool i_timelinerunning = false, i_timelineloop = false;
    std::string i_initcode;
    // The path fields lie together, next to the motion fields below: a step
    // along a path reads and writes them all.
    int32_t i_pathindex = -1;
    int32_t i_pathend = 0;
    double i_pathposition = 0, i_pathpositionprevious = 0, i_pathspeed = 0;
    double i_pathscale = 1, i_pathorientation = 0;
    double i_pathxstart = 0, i_pathystart = 0;
    // Where the position along the path was last found: the path unit tries
    // that segment first (any value is safe).
    int32_t i_pathsegment = 0;

    // Copies every field of `other` (variables deeply, the id included).
    void Assign(const CInstance& other);

    // Property setters keeping the dependent fields right.
    void SetSpriteIndex(int32_t sprite);
    void SetMaskIndex(int32_t mask);
    void SetObjectIndex(int32_t object);
    void SetImageScaleX(double v);
    void SetImageScaleY(double v);
    void SetImageAngle(double v);
    void SetDirection(double v);
    void SetSpeed(double v);
    void SetHSpeed(double v);
    void SetVSpeed(double v);
    // Setting hspeed, vspeed and then speed in turn, with the direction and the
    // components each computed once: the motion turns along (h, v) (the direction
    // stays when neither component changes) and takes `speed` along it. A turn to
    // a stop (each step along a path) leaves the direction to be worked out when
    // it is first read.
    void SetHeading(double h, double v, double speed) {
        // A turn to a stop along finite components of which one is 0.001 or
        // more away from 0: the speed worked out from them is not 0 and the
        // direction lies in 0 ... 360, so the stop that follows leaves zeros as
        // components and 0 as the speed, whatever they were. Only the direction
        // and the signs of those zeros are left; FinishTurn works them out.
        // Both hold when |h| + |v| is finite and 0.0021 or more (a sum of
        // 0.002 or more has a part of 0.001 or more); the few others take the
        // longer way, to the same result. A not-a-number fails both tests.
        const double size = std::fabs(h) + std::fabs(v);
        const bool away = size >= 0.0021 && size <= std::numeric_limits<double>::max();
        if (speed == 0 && !std::signbit(speed) && away && (m_turnPending || h != m_hspeed || v != m_vspeed)) {
            m_turnPending = true;
            m_turnH = h;
            m_turnV = v;
            i_speed = 0;
            return;
        }
        SetHeadingNow(h, v, speed);
    }
    double Direction() const {
        ResolveTurn();
        return m_direction;
    }
    double HSpeed() const {
        ResolveTurn();
        return m_hspeed;
    }
    double VSpeed() const {
        ResolveTurn();
        return m_vspeed;
    }
    // One step of motion: moves by the components. Inline: after a step along a
    // path the turn to a stop is usually pending, whose zero components move nothing.
    void MoveBySpeed() {
        if (!m_turnPending) SetPosition(i_x + m_hspeed, i_y + m_vspeed);
    }
    // Stores the motion fields as given (a saved game's record), with no setter's adjustments.
    void RestoreMotion(double direction, double speed, double hspeed, double vspeed);
    void SetPathPosition(double v);
    void SetPathPositionPrevious(double v);
    void SetPosition(double x, double y);
    // A step along a path: to (x, y), turned to a stop along the move
    // (SetHeading(x - i_x, y - i_y, 0), then SetPosition(x, y)).
    void StepTo(double x, double y);
    void AddTo_Speed(double amount, double dir);
    // Friction and gravity, once per step.
    void Adapt_Speed();
    // Alarm i (0..11); other indices read -1 and ignore writes.
    int32_t GetTimer(int i) const { return i >= 0 && i < kAlarms ? i_timer[size_t(i)] : -1; }
    void SetTimer(int i, int32_t v) {
        if (i >= 0 && i < kAlarms) i_timer[size_t(i)] = v;
    }
    // Frames of the current sprite, 0 when it does not exist.
    int ImageNumber() const;
    // Whether the sprite or the mask names an existing sprite.
    bool HasShape() const;
    void Compute_BoundingBox();

  private:
    void ComputeSpeedFromComponents();
    void ComputeComponentsFromSpeed();
    void ResolveTurn() const {
        if (m_turnPending) FinishTurn();
    }
    void FinishTurn() const;
    // Out of line: the path step's StepTo only inlines the deferred turn.
    [[gnu::noinline]] void SetHeadingNow(double h, double v, double speed);

    // Worked out on reading while a turn is pending, hence mutable.
    mutable double m_direction = 0, m_hspeed = 0, m_vspeed = 0;
    mutable bool m_turnPending = false;
    // The pending turn: SetHeading(m_turnH, m_turnV, 0) with i_speed already 0.
    double m_turnH = 0, m_turnV = 0;
};

// The instance lists of one room. Instances are never freed while code runs:
// destroyed ones are only marked, so list positions stay valid during a stage.
class CInstanceList {
  public:
    std::vector<std::unique_ptr<CInstance>> r_instance;             // active, in list order
    std::vector<std::unique_ptr<CInstance>> r_instance_deact;       // deactivated
    std::vector<std::vector<CInstance*>> r_obj_instance;            // direct, per object id
    std::vector<std::vector<CInstance*>> r_obj_instance_recursive;  // with descendants

    // Appends an instance (owned from now on) to the active and per-object lists.
    CInstance* Add(std::unique_ptr<CInstance> inst);
    void Clear();
    // Frees the marked active instances; true when any was removed.
    bool RemoveMarked();
    // Moves instances between the active and deactivated lists by their flags.
    void UpdateActive();
    // Stable sort, larger depth first (only the active list).
    void SortInstances();
    void RebuildObjectLists();

    int Count() const { return int(r_instance.size()); }
    CInstance* At(int n) const { return n >= 0 && n < Count() ? r_instance[size_t(n)].get() : nullptr; }
    // The active instance with that id (marked ones included; the newest of
    // equal ids), or null.
    CInstance* Find(int32_t id) const;
    int ObjNumber(int32_t object) const { return ListSize(r_obj_instance, object); }
    CInstance* ObjInstance(int32_t object, int n) const { return ListAt(r_obj_instance, object, n); }
    int ObjNumberRecursive(int32_t object) const { return ListSize(r_obj_instance_recursive, object); }
    CInstance* ObjInstanceRecursive(int32_t object, int n) const {
        return ListAt(r_obj_instance_recursive, object, n);
    }
    // Moves whenever any instance's box or any instance list may have changed
    // (process-wide): a snapshot of boxes is still right while it stands still.
    uint64_t BoxChanges() const;

  private:
    using Lists = std::vector<std::vector<CInstance*>>;
    static int ListSize(const Lists& l, int32_t object) {
        return object >= 0 && size_t(object) < l.size() ? int(l[size_t(object)].size()) : 0;
    }
    static CInstance* ListAt(const Lists& l, int32_t object, int n) {
        return n >= 0 && n < ListSize(l, object) ? l[size_t(object)][size_t(n)] : nullptr;
    }
    void AddToLists(CInstance* inst);
    std::unordered_map<int32_t, CInstance*> m_byId;
};

namespace Instances {
// Parent of an object index, or a negative value for none. The default reads
// the object table.
using ParentFunc = int32_t (*)(int32_t object);
void SetParentFunc(ParentFunc f);
int32_t ParentOf(int32_t object);

// The lists script code sees: the current room's, or the standalone list.
CInstanceList& Current();
void SetCurrent(CInstanceList* list);  // null: the standalone list

// Appends an instance (owned from now on) and returns it.
CInstance* Add(std::unique_ptr<CInstance> inst);
// A new instance with the next instance id (no event runs).
CInstance* Create(int32_t objectindex, double x, double y);
void Clear();
// Frees marked instances and rebuilds the per-object lists.
void RemoveMarked();

int Count();
CInstance* At(int n);
// The active instance with that id (marked ones included), or null.
CInstance* Find(int32_t id);
int ObjCountRecursive(int32_t object);
CInstance* ObjInstanceRecursive(int32_t object, int n);

// The process-wide counter of the last instance id given.
int32_t& LastInstanceId();
}  // namespace Instances
