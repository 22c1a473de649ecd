// Instance_Class
//
// [SECTION] CInstance: creation, setters, motion, bounding box
// [SECTION] CInstanceList: the lists of one room
// [SECTION] Instances: the current room's lists
#include "world/Instance_Class.h"

#include <algorithm>
#include <cmath>

#include "data/DataNew_Main.h"
#include "data/Object_Class.h"
#include "world/Collision_Main.h"
#include "world/Motion_Vector.h"

//-----------------------------------------------------------------------------
// [SECTION] CInstance
//-----------------------------------------------------------------------------
namespace {
const CSprite* SpriteOf(int32_t index) {
    return GameData().sprites.Get(index);
}

// Process-wide counter behind BoxChanges, shared by every list and instance. Box recomputes,
// assignments and list changes bump it, and it is never reset.
uint64_t g_boxChanges = 0;
}  // namespace

CInstance::CInstance(int32_t id, int32_t objectindex, double x, double y)
    : i_id(id),
      i_x(x),
      i_y(y),
      i_xstart(x),
      i_ystart(y),
      i_xprevious(x),
      i_yprevious(y),
      i_objectindex(objectindex) {
    // Every alarm starts at -1, the same value GetTimer reports for an index out of range.
    i_timer.fill(-1);
    // An unknown object index leaves the class defaults in place and i_object null.
    i_object = GameData().objects.Get(objectindex);
    if (i_object) {
        i_spriteindex = i_object->o_spriteindex;
        i_maskindex = i_object->o_mask;
        i_depth = i_object->o_depth;
        i_solid = i_object->o_solid;
        i_visible = i_object->o_visible;
        i_persistent = i_object->o_persistent;
    }
    Compute_BoundingBox();
}

void CInstance::Assign(const CInstance& o) {
    // Self-assignment skips the copy, but the counter still moves.
    if (this != &o) *this = o;
    ++g_boxChanges;
}

int CInstance::ImageNumber() const {
    const CSprite* s = SpriteOf(i_spriteindex);
    return s ? s->i_numb : 0;
}

bool CInstance::HasShape() const {
    return SpriteOf(i_spriteindex) || SpriteOf(i_maskindex);
}

void CInstance::SetSpriteIndex(int32_t sprite) {
    i_spriteindex = sprite;
    // An index past the new sprite's frames restarts at 0. For example, 5.7 with a 3-frame sprite
    // floors to 5, and 5 >= 3, so it resets. A missing sprite has 0 frames, so any index of 0 or
    // more resets.
    if (std::floor(i_imageindex) >= ImageNumber()) i_imageindex = 0;
    Compute_BoundingBox();
}

void CInstance::SetMaskIndex(int32_t mask) {
    i_maskindex = mask;
    Compute_BoundingBox();
}

void CInstance::SetObjectIndex(int32_t object) {
    i_objectindex = object;
    i_object = GameData().objects.Get(object);
    // With no such object only the index changes; the other fields and the box keep their values.
    if (!i_object) return;
    // SetSpriteIndex computes a box with the old mask, and the final Compute_BoundingBox redoes it
    // with the object's mask.
    SetSpriteIndex(i_object->o_spriteindex);
    i_maskindex = i_object->o_mask;
    i_depth = i_object->o_depth;
    i_solid = i_object->o_solid;
    i_visible = i_object->o_visible;
    i_persistent = i_object->o_persistent;
    Compute_BoundingBox();
}

void CInstance::SetImageScaleX(double v) {
    // An unchanged value returns early, so the box and the counter stay as they are.
    if (v == i_imagescalex) return;
    i_imagescalex = v;
    Compute_BoundingBox();
}
void CInstance::SetImageScaleY(double v) {
    if (v == i_imagescaley) return;
    i_imagescaley = v;
    Compute_BoundingBox();
}
void CInstance::SetImageAngle(double v) {
    if (v == i_imageangle) return;
    i_imageangle = v;
    Compute_BoundingBox();
}

void CInstance::ComputeComponentsFromSpeed() {
    ComponentsFromSpeed(m_direction, i_speed, m_hspeed, m_vspeed);
}

void CInstance::ComputeSpeedFromComponents() {
    SpeedFromComponents(m_hspeed, m_vspeed, m_direction, i_speed);
}

void CInstance::SetDirection(double v) {
    // A pending turn is finished first, so the comparison and the recomputation see real
    // components.
    ResolveTurn();
    if (v == m_direction) return;
    // Wraps into [0, 360): -90 gives -90 - (-1 * 360) = 270, and 720 gives 0.
    m_direction = v - std::floor(v / 360) * 360;
    ComputeComponentsFromSpeed();
}
void CInstance::SetSpeed(double v) {
    ResolveTurn();
    if (v == i_speed) return;
    i_speed = v;
    ComputeComponentsFromSpeed();
}
void CInstance::SetHSpeed(double v) {
    ResolveTurn();
    if (v == m_hspeed) return;
    m_hspeed = v;
    ComputeSpeedFromComponents();
}
void CInstance::SetVSpeed(double v) {
    ResolveTurn();
    if (v == m_vspeed) return;
    m_vspeed = v;
    ComputeSpeedFromComponents();
}

void CInstance::SetHeadingNow(double h, double v, double speed) {
    ResolveTurn();
    // The components are recomputed only when one of them changed, so the direction stays when
    // both are equal. SetSpeed then takes the new speed along that direction.
    bool turned = false;
    if (h != m_hspeed) {
        m_hspeed = h;
        turned = true;
    }
    if (v != m_vspeed) {
        m_vspeed = v;
        turned = true;
    }
    if (turned) ComputeSpeedFromComponents();
    SetSpeed(speed);
}

// What SetHeading(m_turnH, m_turnV, 0) computes at once.
void CInstance::FinishTurn() const {
    m_turnPending = false;
    double speed;
    // Only the direction is kept from this; the speed worked out here is discarded because i_speed
    // is already 0.
    SpeedFromComponents(m_turnH, m_turnV, m_direction, speed);
    ComponentsFromSpeed(m_direction, 0.0, m_hspeed, m_vspeed);
}

void CInstance::RestoreMotion(double direction, double speed, double hspeed, double vspeed) {
    // Drops any pending turn so the stored values read back exactly as given.
    m_turnPending = false;
    m_direction = direction;
    i_speed = speed;
    m_hspeed = hspeed;
    m_vspeed = vspeed;
}

// Not-a-number fails the >= test and becomes 0.
static double ClampPathPosition(double v) {
    // Clamps to 0 ... 1, so 1.5 gives 1 and -0.2 gives 0.
    return v >= 0 ? std::min(v, 1.0) : 0.0;
}
void CInstance::SetPathPosition(double v) {
    i_pathposition = ClampPathPosition(v);
}
void CInstance::SetPathPositionPrevious(double v) {
    i_pathpositionprevious = ClampPathPosition(v);
}

void CInstance::SetPosition(double x, double y) {
    // An unchanged position skips the box recompute and the counter.
    if (x == i_x && y == i_y) return;
    i_x = x;
    i_y = y;
    Compute_BoundingBox();
}

void CInstance::StepTo(double x, double y) {
    // The heading comes first because it needs the old position for the difference; after
    // SetPosition the difference would be zero.
    SetHeading(x - i_x, y - i_y, 0);
    SetPosition(x, y);
}

void CInstance::AddTo_Speed(double amount, double dir) {
    ResolveTurn();
    // With dir 0 and amount 2, hspeed gains 2; with dir 90, vspeed loses 2.
    m_hspeed += std::cos(dir * kDegToRad) * amount;
    m_vspeed -= std::sin(dir * kDegToRad) * amount;
    ComputeSpeedFromComponents();
}

void CInstance::Adapt_Speed() {
    if (i_friction != 0) {
        // Friction pulls the speed toward 0, and a step that would cross 0 stops instead. For
        // example, speed 0.3 with friction 0.5 gives -0.2, so the speed becomes 0.
        double a = i_speed > 0 ? i_speed - i_friction : i_speed + i_friction;
        if ((i_speed > 0 && a < 0) || (i_speed < 0 && a > 0))
            SetSpeed(0);
        else if (i_speed != 0)
            SetSpeed(a);
    }
    // Gravity comes after friction and is added through the components.
    if (i_gravity != 0) AddTo_Speed(i_gravity, i_gravitydir);
}

void CInstance::Compute_BoundingBox() {
    // The counter moves even when the new box equals the old one.
    ++g_boxChanges;
    i_bbox = InstanceBoundingBox(MaskSpriteOf(i_maskindex, i_spriteindex), i_x, i_y, i_imagescalex,
                                 i_imagescaley, i_imageangle);
}

//-----------------------------------------------------------------------------
// [SECTION] CInstanceList
//-----------------------------------------------------------------------------
uint64_t CInstanceList::BoxChanges() const {
    // Every list returns the same process-wide count.
    return g_boxChanges;
}

void CInstanceList::AddToLists(CInstance* inst) {
    ++g_boxChanges;
    m_byId[inst->i_id] = inst;  // the newest of equal ids wins, as a search from the end finds
    int32_t obj = inst->i_objectindex;
    // Object indices outside 0 ... 99999 get no per-object entry but stay findable by id.
    if (obj < 0 || obj >= 100000) return;
    // The per-object lists grow on demand up to the highest object index seen.
    if (size_t(obj) >= r_obj_instance.size()) r_obj_instance.resize(size_t(obj) + 1);
    r_obj_instance[size_t(obj)].push_back(inst);
    // Up the parent chain; the bound guards against a cycle in bad data.
    for (int guard = 0; obj >= 0 && obj < 100000 && guard < 100000; ++guard) {
        if (size_t(obj) >= r_obj_instance_recursive.size()) r_obj_instance_recursive.resize(size_t(obj) + 1);
        // Each ancestor's recursive list gets the instance, starting with the object's own.
        r_obj_instance_recursive[size_t(obj)].push_back(inst);
        obj = Instances::ParentOf(obj);
    }
}

CInstance* CInstanceList::Add(std::unique_ptr<CInstance> inst) {
    // The pointer is taken before the move, since inst is empty afterwards.
    CInstance* p = inst.get();
    r_instance.push_back(std::move(inst));
    AddToLists(p);
    return p;
}

void CInstanceList::Clear() {
    ++g_boxChanges;
    r_instance.clear();
    r_instance_deact.clear();
    r_obj_instance.clear();
    r_obj_instance_recursive.clear();
    m_byId.clear();
}

void CInstanceList::RebuildObjectLists() {
    ++g_boxChanges;
    // The lists keep their size and are refilled from the active list only. Deactivated instances
    // therefore appear neither in them nor in Find.
    for (auto& l : r_obj_instance) l.clear();
    for (auto& l : r_obj_instance_recursive) l.clear();
    m_byId.clear();
    for (auto& i : r_instance) AddToLists(i.get());
}

bool CInstanceList::RemoveMarked() {
    size_t before = r_instance.size();
    // Only the active list is searched, so marked deactivated instances remain.
    std::erase_if(r_instance, [](const std::unique_ptr<CInstance>& i) { return i->i_marked; });
    // When nothing was removed the lists are still right, so the rebuild is skipped.
    if (r_instance.size() == before) return false;
    RebuildObjectLists();
    return true;
}

void CInstanceList::UpdateActive() {
    auto deact = [](const std::unique_ptr<CInstance>& i) { return i->i_deactivated; };
    auto react = [](const std::unique_ptr<CInstance>& i) { return !i->i_deactivated; };
    bool anyOut = std::any_of(r_instance.begin(), r_instance.end(), deact);
    bool anyIn = std::any_of(r_instance_deact.begin(), r_instance_deact.end(), react);
    // With nothing to move, this returns before any rebuild or counter change.
    if (!anyOut && !anyIn) return;
    std::vector<std::unique_ptr<CInstance>> keepDeact, goingOut, keepActive;
    // Reactivated instances are appended to the end of the active list in their deactivated order.
    for (auto& i : r_instance_deact) (i->i_deactivated ? keepDeact : r_instance).push_back(std::move(i));
    // r_instance now ends with the reactivated ones; split off the newly deactivated.
    for (auto& i : r_instance) (i->i_deactivated ? goingOut : keepActive).push_back(std::move(i));
    // Newly deactivated instances go after those that were already deactivated.
    for (auto& i : goingOut) keepDeact.push_back(std::move(i));
    r_instance = std::move(keepActive);
    r_instance_deact = std::move(keepDeact);
    // The moves keep the owned instances at their addresses; the rebuild brings the per-object
    // lists and ids up to the new membership.
    RebuildObjectLists();
}

void CInstanceList::SortInstances() {
    auto deeper = [](const std::unique_ptr<CInstance>& a, const std::unique_ptr<CInstance>& b) {
        return a->i_depth > b->i_depth;
    };
    // A list already in order skips the sort. The stable sort keeps list order among equal depths:
    // depths 0, 5, 0 become 5, 0, 0 with the two zeros in their former order.
    if (std::is_sorted(r_instance.begin(), r_instance.end(), deeper)) return;
    std::stable_sort(r_instance.begin(), r_instance.end(), deeper);
}

CInstance* CInstanceList::Find(int32_t id) const {
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

//-----------------------------------------------------------------------------
// [SECTION] Instances
//-----------------------------------------------------------------------------
namespace {
struct RInstanceState {
    CInstanceList standalone;
    CInstanceList* current = nullptr;
    // Create pre-increments this, so the first id it gives is 100001.
    int32_t lastId = 100000;
    // While this is null, ParentOf reads the object table.
    Instances::ParentFunc parent = nullptr;
};

RInstanceState& State() {
    static RInstanceState s;
    return s;
}
}  // namespace

namespace Instances {
void SetParentFunc(ParentFunc f) {
    State().parent = f;
}

int32_t ParentOf(int32_t object) {
    if (State().parent) return State().parent(object);
    const CObject* o = GameData().objects.Get(object);
    return o ? o->o_parent : -1;
}

CInstanceList& Current() {
    RInstanceState& s = State();
    // With no room set, calls fall back to the standalone list.
    return s.current ? *s.current : s.standalone;
}
void SetCurrent(CInstanceList* list) {
    State().current = list;
}

CInstance* Add(std::unique_ptr<CInstance> inst) {
    return Current().Add(std::move(inst));
}
CInstance* Create(int32_t objectindex, double x, double y) {
    // The id is taken before the instance is built; ids only grow unless LastInstanceId is
    // written.
    return Add(std::make_unique<CInstance>(++State().lastId, objectindex, x, y));
}
void Clear() {
    Current().Clear();
}
// Always rebuilds: callers use it after changing parents as well.
void RemoveMarked() {
    if (!Current().RemoveMarked()) Current().RebuildObjectLists();
}
int Count() {
    return Current().Count();
}
CInstance* At(int n) {
    return Current().At(n);
}
CInstance* Find(int32_t id) {
    return Current().Find(id);
}
int ObjCountRecursive(int32_t object) {
    return Current().ObjNumberRecursive(object);
}
CInstance* ObjInstanceRecursive(int32_t object, int n) {
    return Current().ObjInstanceRecursive(object, n);
}
int32_t& LastInstanceId() {
    // Returned by reference, so callers can read or set the counter directly.
    return State().lastId;
}
}  // namespace Instances
