// Collision_Fixture: a small stand-in for the room's instances and lists, and
// sprites made from pixel art, for the collision and motion tests and bench.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/DataNew_Main.h"
#include "data/Sprite_Class.h"
#include "world/Collision_Main.h"
#include "world/Motion_Vector.h"

// Moves with every box computed and every instance added (the lists' BoxChanges).
inline uint64_t& TestBoxChanges() {
    static uint64_t n = 0;
    return n;
}

// The fields and setters the collision and motion code read, as the room's
// instance class keeps them.
struct TestInstance {
    int32_t i_id = 100001, i_objectindex = 0;
    int32_t i_spriteindex = -1, i_maskindex = -1;
    double i_imageindex = 0, i_imagescalex = 1, i_imagescaley = 1, i_imageangle = 0;
    double i_x = 0, i_y = 0, i_xprevious = 0, i_yprevious = 0;
    double i_direction = 0, i_speed = 0, i_hspeed = 0, i_vspeed = 0;
    double i_pathposition = 0, i_pathpositionprevious = 0;
    TRect i_bbox{-100000, -100000, -100000, -100000};
    bool i_solid = false, i_marked = false;

    void Compute_BoundingBox() {
        ++TestBoxChanges();
        i_bbox = InstanceBoundingBox(MaskSpriteOf(i_maskindex, i_spriteindex), i_x, i_y, i_imagescalex,
                                     i_imagescaley, i_imageangle);
    }
    void SetPosition(double x, double y) {
        if (x == i_x && y == i_y) return;
        i_x = x;
        i_y = y;
        Compute_BoundingBox();
    }
    void SetDirection(double v) {
        i_direction = v - std::floor(v / 360) * 360;
        FromSpeed();
    }
    void SetSpeed(double v) {
        i_speed = v;
        FromSpeed();
    }
    void SetHSpeed(double v) {
        i_hspeed = v;
        FromComponents();
    }
    void SetVSpeed(double v) {
        i_vspeed = v;
        FromComponents();
    }
    double Direction() const { return i_direction; }
    double HSpeed() const { return i_hspeed; }
    double VSpeed() const { return i_vspeed; }
    void MoveBySpeed() { SetPosition(i_x + i_hspeed, i_y + i_vspeed); }
    void SetHeading(double h, double v, double speed) {
        i_hspeed = h;
        i_vspeed = v;
        FromComponents();
        SetSpeed(speed);
    }
    void AddTo_Speed(double amount, double dir) {
        i_hspeed += std::cos(dir * kDegToRad) * amount;
        i_vspeed -= std::sin(dir * kDegToRad) * amount;
        FromComponents();
    }

  private:
    void FromSpeed() { ComponentsFromSpeed(i_direction, i_speed, i_hspeed, i_vspeed); }
    void FromComponents() { SpeedFromComponents(i_hspeed, i_vspeed, i_direction, i_speed); }
};

// The active list in order with per-object direct and recursive lists; set
// `parent` (each object's parent) before adding instances.
struct TestList {
    std::vector<std::unique_ptr<TestInstance>> items;
    std::vector<int32_t> parent;

    TestInstance& Add(int32_t obj, double x, double y, int32_t sprite) {
        ++TestBoxChanges();
        auto p = std::make_unique<TestInstance>();
        p->i_id = 100001 + int32_t(items.size());
        p->i_objectindex = obj;
        p->i_spriteindex = sprite;
        p->i_x = p->i_xprevious = x;
        p->i_y = p->i_yprevious = y;
        p->Compute_BoundingBox();
        Slot(m_direct, obj).push_back(p.get());
        for (int32_t o = obj, guard = 0; o >= 0 && guard < 100; ++guard) {
            Slot(m_recursive, o).push_back(p.get());
            o = size_t(o) < parent.size() ? parent[size_t(o)] : -1;
        }
        items.push_back(std::move(p));
        return *items.back();
    }

    int Count() const { return int(items.size()); }
    TestInstance* At(int n) const { return n >= 0 && n < Count() ? items[size_t(n)].get() : nullptr; }
    TestInstance* Find(int32_t id) const {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if ((*it)->i_id == id) return it->get();
        return nullptr;
    }
    uint64_t BoxChanges() const { return TestBoxChanges(); }
    int ObjNumber(int32_t obj) const { return Size(m_direct, obj); }
    TestInstance* ObjInstance(int32_t obj, int n) const { return Get(m_direct, obj, n); }
    int ObjNumberRecursive(int32_t obj) const { return Size(m_recursive, obj); }
    TestInstance* ObjInstanceRecursive(int32_t obj, int n) const { return Get(m_recursive, obj, n); }

  private:
    using Lists = std::vector<std::vector<TestInstance*>>;
    Lists m_direct, m_recursive;
    static std::vector<TestInstance*>& Slot(Lists& l, int32_t obj) {
        if (size_t(obj) >= l.size()) l.resize(size_t(obj) + 1);
        return l[size_t(obj)];
    }
    static int Size(const Lists& l, int32_t obj) {
        return obj >= 0 && size_t(obj) < l.size() ? int(l[size_t(obj)].size()) : 0;
    }
    static TestInstance* Get(const Lists& l, int32_t obj, int n) {
        return n >= 0 && n < Size(l, obj) ? l[size_t(obj)][size_t(n)] : nullptr;
    }
};

// A frame from rows of text: '#' opaque (alpha 255), '+' alpha 100, anything else clear.
inline std::unique_ptr<TBitmap32> ArtFrame(const std::vector<std::string>& rows) {
    const int h = int(rows.size()), w = h ? int(rows[0].size()) : 0;
    auto bmp = std::make_unique<TBitmap32>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            bmp->Pixels()[y * w + x] = c == '#' ? 0xFF000000u : c == '+' ? 0x64000000u : 0;
        }
    return bmp;
}

// A sprite of the given frames with precise masks (tolerance 0, automatic box).
inline std::unique_ptr<CSprite> ArtSprite(const std::vector<std::vector<std::string>>& frames, bool sepmasks,
                                          int xorig = 0, int yorig = 0, int kind = 0) {
    auto s = std::make_unique<CSprite>();
    s->i_xorig = xorig;
    s->i_yorig = yorig;
    s->i_sepmasks = sepmasks;
    for (const auto& f : frames) s->i_bitmap.push_back(ArtFrame(f));
    s->i_numb = int32_t(s->i_bitmap.size());
    for (size_t i = 0; i < s->i_bitmap.size(); ++i) {
        if (sepmasks || i == 0)
            s->i_mask.push_back(TMask::Create(s->i_bitmap[i].get(), 0, kind, TRect{}, 0));
        else
            s->i_mask[0].Merge(s->i_bitmap[i].get(), 0, 0, kind, TRect{});
    }
    s->ComputeBoundingBox();
    return s;
}

// A sprite of one fully opaque w x h frame with a rectangle mask.
inline std::unique_ptr<CSprite> BlockSprite(int w, int h, int xorig = 0, int yorig = 0) {
    return ArtSprite({std::vector<std::string>(size_t(h), std::string(size_t(w), '#'))}, false, xorig, yorig,
                     1);
}

// Puts sprites into the game's table for the life of a test.
class SpriteTable {
  public:
    SpriteTable() { GameData().sprites.Clear(); }
    ~SpriteTable() { GameData().sprites.Clear(); }
    int Add(std::unique_ptr<CSprite> s) { return GameData().sprites.Add(std::move(s), "sprite"); }
    // An empty (deleted) slot.
    int AddHole() {
        GameData().sprites.Append(nullptr, "");
        return GameData().sprites.Count() - 1;
    }
};
