// Particle systems on small worlds: the tables and missing ids, emitters and
// their regions, life with step and death children, what attractors,
// deflectors, changers and destroyers do, the appearance ramps, the bounds on
// huge requests, the effects, the depth queries of the room draw, and drawing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "Graphics_Fixture.h"
#include "core/Function_Random.h"
#include "runtime/Particle_Main.h"

namespace {

class ParticleTest : public testing::Test {
  protected:
    void SetUp() override {
        PartResetAll();
        RandomSetSeed(12345);
        ps = PartSystemCreate();
        type = PartTypeCreate();
    }
    void TearDown() override { PartResetAll(); }
    const std::vector<RParticle>& Particles() const { return PartSystem(ps)->particles; }
    // One particle of `type` at (x, y) moving at `speed` towards `dir`.
    void Shoot(double x, double y, double speed, double dir) {
        PartTypeSpeed(type, speed, speed, 0, 0);
        PartTypeDirection(type, dir, dir, 0, 0);
        PartParticlesCreate(ps, x, y, type, 1);
    }
    int32_t ps = -1, type = -1;
};

TEST_F(ParticleTest, RowsAreReusedAndMissingIdsAreIgnored) {
    const int32_t second = PartTypeCreate();
    PartTypeDestroy(type);
    EXPECT_FALSE(PartTypeExists(type));
    EXPECT_EQ(PartTypeCreate(), type);  // the freed row first
    EXPECT_EQ(PartTypeCreate(), second + 1);

    // Clearing keeps the blend and the last three colour parameters.
    PartTypeBlend(type, true);
    PartTypeColorRGB(type, 1, 2, 3, 4, 5, 6);
    PartTypeLife(type, 5, 9);
    PartTypeClear(type);
    const RParticleType& t = *PartType(type);
    EXPECT_TRUE(t.additiveblend);
    EXPECT_EQ(t.colmode, 0);
    EXPECT_EQ(t.lifemin, 100);
    EXPECT_EQ(t.colpar[0], 16777215);
    EXPECT_EQ(t.colpar[3], 4);
    EXPECT_EQ(t.colpar[5], 6);

    // Nothing happens, nothing breaks, for ids that do not exist.
    for (int32_t bad : {-1, 99, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(PartObjectCreate<REmitter>(bad), -1);
        EXPECT_EQ(PartParticlesCount(bad), 0);
        PartParticlesCreate(ps, 0, 0, bad, 10);
        PartEmitterBurst(ps, bad, type, 10);
        PartSystemUpdate(bad);
        PartSystemDrawIt(bad);
        PartTypeSize(bad, 1, 2, 3, 4);
        PartAttractorForce(ps, bad, 1, 1, 0, true);
        EXPECT_FALSE(PartObjectExists<RChanger>(ps, bad));
    }
    EXPECT_EQ(PartParticlesCount(ps), 0);

    const int32_t e = PartObjectCreate<REmitter>(ps);
    const int32_t d = PartObjectCreate<RDestroyer>(ps);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(d, 0);
    PartObjectDestroy<REmitter>(ps, e);
    EXPECT_FALSE(PartObjectExists<REmitter>(ps, e));
    EXPECT_TRUE(PartObjectExists<RDestroyer>(ps, d));
    PartSystemClear(ps);
    EXPECT_TRUE(PartSystemExists(ps));
    EXPECT_FALSE(PartObjectExists<RDestroyer>(ps, d));
}

// Every region shape with every distribution: exact counts, every particle
// inside the box and inside the shape.
TEST_F(ParticleTest, BurstsFillTheirRegion) {
    struct RCase {
        int shape, distr;
    };
    for (RCase c : {RCase{PART_RECTANGLE, PART_LINEAR}, RCase{PART_ELLIPSE, PART_GAUSSIAN},
                    RCase{PART_DIAMOND, PART_INVGAUSSIAN}, RCase{PART_LINE, PART_LINEAR},
                    RCase{PART_ELLIPSE, PART_INVGAUSSIAN}}) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " distribution " << c.distr);
        PartParticlesClear(ps);
        const int32_t e = PartObjectCreate<REmitter>(ps);
        PartEmitterRegion(ps, e, 100, 200, 50, 90, c.shape, c.distr);
        PartEmitterBurst(ps, e, type, 400);
        ASSERT_EQ(PartParticlesCount(ps), 400);
        for (const RParticle& p : Particles()) {
            ASSERT_TRUE(p.x >= 100 && p.x <= 200 && p.y >= 50 && p.y <= 90) << p.x << "," << p.y;
            const double u = (p.x - 150) / 50, v = (p.y - 70) / 20;
            if (c.shape == PART_ELLIPSE) {
                EXPECT_LE(u * u + v * v, 1.0001);
            } else if (c.shape == PART_DIAMOND) {
                EXPECT_LE(std::fabs(u) + std::fabs(v), 1.0001);
            } else if (c.shape == PART_LINE) {
                EXPECT_NEAR(u, v, 1e-9);
            }
        }
    }
    // A stream emits every update; a negative number is a chance of one.
    PartParticlesClear(ps);
    const int32_t e = PartObjectCreate<REmitter>(ps);
    PartEmitterStream(ps, e, type, 3);
    PartSystemUpdate(ps);
    PartSystemUpdate(ps);
    EXPECT_EQ(PartParticlesCount(ps), 6);
    PartParticlesClear(ps);
    PartEmitterStream(ps, e, type, -4);
    PartTypeLife(type, 1000, 1000);
    for (int k = 0; k < 400; ++k) PartSystemUpdate(ps);
    EXPECT_GT(PartParticlesCount(ps), 60);
    EXPECT_LT(PartParticlesCount(ps), 140);
}

TEST_F(ParticleTest, HugeRequestsAreCapped) {
    const auto start = std::chrono::steady_clock::now();
    PartParticlesCreate(ps, 0, 0, type, 1000000000);
    EXPECT_EQ(size_t(PartParticlesCount(ps)), kMaxParticles);
    const int32_t e = PartObjectCreate<REmitter>(ps);
    PartEmitterBurst(ps, e, type, INT64_MAX);
    EXPECT_EQ(size_t(PartParticlesCount(ps)), kMaxParticles);
    // Children that multiply every step stop at the cap too.
    PartParticlesClear(ps);
    PartTypeStep(type, 1000, type);
    PartParticlesCreate(ps, 0, 0, type, 1);
    for (int k = 0; k < 3; ++k) PartSystemUpdate(ps);
    EXPECT_EQ(size_t(PartParticlesCount(ps)), kMaxParticles);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(ParticleTest, LifeWithStepAndDeathChildren) {
    const int32_t child = PartTypeCreate();
    PartTypeLife(child, 50, 50);
    PartTypeLife(type, 3, 3);
    PartTypeStep(type, 2, child);
    PartTypeDeath(type, 5, child);
    PartParticlesCreate(ps, 10, 20, type, 1);
    PartSystemUpdate(ps);  // age 1: two children
    PartSystemUpdate(ps);  // age 2: two more
    EXPECT_EQ(PartParticlesCount(ps), 5);
    PartSystemUpdate(ps);  // age 3: dies, five children
    EXPECT_EQ(PartParticlesCount(ps), 9);
    for (const RParticle& p : Particles()) EXPECT_EQ(p.parttype, child);
    EXPECT_EQ(Particles().back().age, 0);

    // A life of 0 dies at the first update; a death type that does not exist makes nothing.
    PartParticlesClear(ps);
    PartTypeLife(type, 0, 0);
    PartTypeDeath(type, 3, 77);
    PartParticlesCreate(ps, 0, 0, type, 4);
    PartSystemUpdate(ps);
    EXPECT_EQ(PartParticlesCount(ps), 0);
}

TEST_F(ParticleTest, MotionGravityAndAttractors) {
    Shoot(0, 0, 2, 90);  // straight up: y decreases
    PartSystemUpdate(ps);
    EXPECT_NEAR(Particles()[0].x, 0, 1e-9);
    EXPECT_NEAR(Particles()[0].y, -2, 1e-9);

    // Gravity downwards adds to the speed and turns the direction.
    PartParticlesClear(ps);
    PartTypeGravity(type, 1, 270);
    Shoot(0, 0, 0, 0);
    PartSystemUpdate(ps);
    PartSystemUpdate(ps);
    EXPECT_NEAR(Particles()[0].y, 3, 1e-9);
    EXPECT_NEAR(Particles()[0].dir, 270, 1e-9);
    PartTypeGravity(type, 0, 270);

    // An additive attractor changes the motion; a non-additive one only displaces.
    for (bool additive : {true, false}) {
        PartParticlesClear(ps);
        PartObjectDestroyAll<RAttractor>(ps);
        const int32_t a = PartObjectCreate<RAttractor>(ps);
        PartAttractorPosition(ps, a, 100, 0);
        PartAttractorForce(ps, a, 1, 200, 0, additive);
        Shoot(0, 0, 0, 0);
        Shoot(0, 300, 0, 0);  // out of reach
        PartSystemUpdate(ps);
        EXPECT_NEAR(Particles()[0].x, 1, 1e-9);
        EXPECT_NEAR(Particles()[0].speed, additive ? 1 : 0, 1e-9);
        EXPECT_NEAR(Particles()[1].x, 0, 1e-9);
    }
}

TEST_F(ParticleTest, DeflectorsChangersAndDestroyers) {
    const int32_t d = PartObjectCreate<RDeflector>(ps);
    PartDeflectorRegion(ps, d, 8, 20, -10, 10);
    PartDeflectorKind(ps, d, 1);
    PartDeflectorFriction(ps, d, 1);
    Shoot(5, 0, 4, 0);  // into the deflector: bounced back
    PartSystemUpdate(ps);
    EXPECT_NEAR(Particles()[0].x, 1, 1e-9);
    EXPECT_NEAR(Particles()[0].dir, 180, 1e-9);
    EXPECT_NEAR(Particles()[0].speed, 3, 1e-9);
    PartObjectDestroyAll<RDeflector>(ps);

    // A changer turns particles of one type inside its ellipse into the other.
    PartParticlesClear(ps);
    const int32_t other = PartTypeCreate();
    PartTypeSpeed(other, 7, 7, 0, 0);
    const int32_t c = PartObjectCreate<RChanger>(ps);
    PartChangerRegion(ps, c, 0, 100, 0, 100, PART_ELLIPSE);
    PartChangerTypes(ps, c, type, other);
    PartChangerKind(ps, c, 2);  // motion only
    Shoot(50, 50, 0, 0);
    Shoot(2, 2, 0, 0);  // inside the box, outside the ellipse
    PartSystemUpdate(ps);
    EXPECT_EQ(Particles()[0].parttype, other);
    EXPECT_EQ(Particles()[0].speed, 7);
    EXPECT_EQ(Particles()[0].age, 1);
    EXPECT_EQ(Particles()[1].parttype, type);
    PartObjectDestroyAll<RChanger>(ps);

    // Destroyers: rectangles and diamonds remove what is inside; an unknown shape removes nothing.
    struct RCase {
        int shape;
        int left;
    };
    for (RCase k : {RCase{PART_RECTANGLE, 1}, RCase{PART_DIAMOND, 2}, RCase{9, 3}}) {
        PartParticlesClear(ps);
        PartObjectDestroyAll<RDestroyer>(ps);
        const int32_t x = PartObjectCreate<RDestroyer>(ps);
        PartDestroyerRegion(ps, x, 0, 100, 0, 100, k.shape);
        Shoot(50, 50, 0, 0);
        Shoot(5, 5, 0, 0);
        Shoot(150, 50, 0, 0);
        PartSystemUpdate(ps);
        EXPECT_EQ(PartParticlesCount(ps), k.left) << "shape " << k.shape;
    }
}

TEST_F(ParticleTest, ColourAndAlphaFollowTheLife) {
    PartTypeLife(type, 10, 10);
    PartTypeColor3(type, 0x0000FF, 0x00FF00, 0xFF0000);
    PartTypeAlpha3(type, 1, 0.5, 0);
    PartTypeSize(type, 2, 2, -0.5, 0);
    PartParticlesCreate(ps, 0, 0, type, 1);
    EXPECT_EQ(Particles()[0].color, 0x0000FF);
    for (int k = 0; k < 5; ++k) PartSystemUpdate(ps);
    EXPECT_EQ(Particles()[0].color, 0x00FF00);  // half-life: the middle colour
    EXPECT_DOUBLE_EQ(Particles()[0].alpha, 0.5);
    EXPECT_DOUBLE_EQ(Particles()[0].size, 0);  // shrinking stops at 0
    PartSystemUpdate(ps);
    EXPECT_NEAR(Particles()[0].alpha, 0.4, 1e-9);

    // Random colours at birth stay inside their ranges.
    PartParticlesClear(ps);
    PartTypeColorRGB(type, 10, 20, 100, 100, 0, 255);
    PartParticlesCreate(ps, 0, 0, type, 50);
    for (const RParticle& p : Particles()) {
        EXPECT_GE(p.color & 0xFF, 10);
        EXPECT_LE(p.color & 0xFF, 20);
        EXPECT_EQ((p.color >> 8) & 0xFF, 100);
    }
    PartParticlesCreateColor(ps, 0, 0, type, 0x123456, 2);
    EXPECT_EQ(Particles().back().color, 0x123456);
}

TEST_F(ParticleTest, DepthQueriesForTheRoomDraw) {
    const int32_t b = PartSystemCreate(), c = PartSystemCreate();
    PartSystemDepth(ps, 5);
    PartSystemDepth(b, -3);
    PartSystemDepth(c, 50);
    PartSystemAutomaticDraw(c, false);
    double d = 0;
    ASSERT_TRUE(PartDepthBelow(HUGE_VAL, d));
    EXPECT_EQ(d, 5);
    ASSERT_TRUE(PartDepthBelow(d, d));
    EXPECT_EQ(d, -3);
    EXPECT_FALSE(PartDepthBelow(d, d));

    // Only systems that update automatically move with the main loop's step.
    PartSystemAutomaticUpdate(b, false);
    PartParticlesCreate(ps, 0, 0, type, 1);
    PartParticlesCreate(b, 0, 0, type, 1);
    PartUpdateAll();
    EXPECT_EQ(PartSystem(ps)->particles[0].age, 1);
    EXPECT_EQ(PartSystem(b)->particles[0].age, 0);
}

TEST_F(ParticleTest, EffectsMakeTheirParticles) {
    struct RCase {
        int kind, size;
        bool above;
        int count;
    };
    for (RCase c :
         {RCase{0, 1, true, 21}, RCase{3, 0, false, 75}, RCase{3, 2, false, 250}, RCase{4, 2, true, 16},
          RCase{10, 1, true, 5}, RCase{11, 2, false, 7}, RCase{12, 1, true, 0}, RCase{-1, 1, true, 0}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " size " << c.size);
        EffectClear();
        if (c.above)
            EffectCreateAbove(c.kind, 100, 100, c.size, 0xFF);
        else
            EffectCreateBelow(c.kind, 100, 100, c.size, 0xFF);
        int total = 0;
        for (int32_t s = 0; s < 5; ++s) total += PartParticlesCount(s);
        EXPECT_EQ(total, c.count);
    }
    // The two effect systems follow the game's own, at depths far below and above.
    EXPECT_EQ(PartSystem(ps + 1)->depth, 100000);
    EXPECT_EQ(PartSystem(ps + 2)->depth, -100000);
    EffectClear();
    EXPECT_EQ(PartParticlesCount(ps + 1) + PartParticlesCount(ps + 2), 0);
}

TEST(ParticleShapes, PicturesHaveTheirShape) {
    // Centre brightness and a corner for each shape: the ring and circle are dark in
    // the middle, the others bright; every corner is clear.
    for (int shape = 0; shape < kPartShapeCount; ++shape) {
        const std::vector<uint8_t> g = PartShapePicture(shape);
        ASSERT_EQ(g.size(), 64u * 64u);
        const int centre = g[32 * 64 + 32];
        SCOPED_TRACE(shape);
        EXPECT_EQ(g[0], 0);
        if (shape == 5 || shape == 6) {
            EXPECT_LT(centre, 10);
        } else {
            EXPECT_GT(centre, 100);
        }
    }
    EXPECT_EQ(PartShapePicture(1)[32 * 64 + 58], 255);  // the disk reaches ~28 pixels out
    EXPECT_EQ(PartShapePicture(0)[32 * 64 + 40], 0);    // the dot does not
    EXPECT_EQ(PartShapeSprite(14), nullptr);
}

using ParticleDrawTest = HeadlessDevice;

TEST_F(ParticleDrawTest, SystemDrawsItsParticlesTinted) {
    PartResetAll();
    const int32_t ps = PartSystemCreate();
    const int32_t t = PartTypeCreate();
    PartTypeShape(t, 2);  // square, 56 pixels wide at size 1
    PartTypeSize(t, 0.25, 0.25, 0, 0);
    PartTypeColor1(t, 0x0000FF);  // red
    PartParticlesCreate(ps, 20, 20, t, 1);
    PartSystemPosition(ps, 10, 0);
    PartSystemDrawIt(ps);
    auto shot = Shot();
    EXPECT_EQ(shot->GetPixel(30, 20), 0xFFFF0000u);
    EXPECT_EQ(shot->GetPixel(20, 20), 0xFF202040u);  // moved by the system's position
    EXPECT_EQ(shot->GetPixel(40, 20), 0xFF202040u);  // 14 pixels wide: (23 .. 37)

    // Additive blending adds the colour to what is there.
    PartTypeBlend(t, true);
    PartTypeColor1(t, 0x00FF00);
    PartParticlesClear(ps);
    PartParticlesCreate(ps, 20, 20, t, 1);
    PartSystemDrawIt(ps);
    EXPECT_EQ(Shot()->GetPixel(30, 20), 0xFFFFFF00u);
    PartResetAll();
}

}  // namespace
