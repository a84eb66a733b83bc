/*
 * Checks that a world projects a particle system's points onto the screen, animates and draws it
 * each frame, and plots it in each render mode. TScene builds one world with one white particle
 * and a camera at rest, and its Screen helper runs the particle through Transform and then
 * Project. The projection cases vary one setting at a time against fixed expected pixels. The
 * render-mode cases compare a cleared raster pixel by pixel to find every pixel a mode writes.
 */
#include "core/particles/World3d.h"

#include <gtest/gtest.h>

#include <climits>

namespace nocteva {
namespace {

// One particle system in a world whose camera is at rest.
struct TScene {
    // The camera sits at the origin with no rotation; center is where the origin lands on screen,
    // and eyeDistance sets how depth scales points.
    explicit TScene(float eyeDistance = -200.0f, TPoint center = {320, 240})
        : World(TVector3{}, center, TVector3{}, eyeDistance)
    {
        World.Add(System);
        System.SetCount(1);
        System.Colors()[0] = 0x00FFFFFF;
    }
    // Places the single particle at p, then runs Transform before Project, so the screen point
    // reflects the current object and camera settings.
    TPoint Screen(TVector3 p)
    {
        System.SetPoint(0, p);
        System.Transform();
        System.Project();
        return System.ScreenPoint(0);
    }
    TWorld3d World;
    TParticleSystem System;
};

struct TProjectionCase {
    const char* What;
    TVector3 Point;
    TVector3 ObjectRotation;
    TVector3 CameraPosition;
    TPoint Expected;
};

TEST(World3dTest, ProjectsPointsOntoTheScreen)
{
    // With eye distance -200, a point at z = 200 scales by 0.5, so (100, 50) lands at (320 + 50,
    // 240 + 25) = (370, 265). Truncation turns 309.25 into 309 and 250.75 into 250. A point at z =
    // -200 gives INT_MIN in both coordinates.
    const TProjectionCase cases[] = {
        {"z = 0 is drawn 1:1, y down", {10, -5, 0}, {}, {}, {330, 235}},
        {"z = -D is drawn at half scale (e = -0.5)", {100, 50, 200}, {}, {}, {370, 265}},
        {"turned 90 degrees about z", {10, 0, 0}, {0, 0, 90}, {}, {320, 250}},
        {"turned 180 degrees about y", {10, 0, 0}, {0, 180, 0}, {}, {310, 240}},
        {"camera moved along x", {10, 0, 0}, {}, {5, 0, 0}, {325, 240}},
        {"truncated toward zero", {-10.75f, 10.75f, 0}, {}, {}, {309, 250}},
        {"at z = D the point is undefined", {10, 0, -200}, {}, {}, {INT_MIN, INT_MIN}},
    };
    for (const TProjectionCase& c : cases) {
        // A fresh scene for each case keeps one case's rotation or camera move out of the next.
        TScene scene;
        scene.System.Rotation = c.ObjectRotation;
        scene.World.Position = c.CameraPosition;
        EXPECT_EQ(scene.Screen(c.Point), c.Expected) << c.What;
    }
}

TEST(World3dTest, CameraRotationTurnsTheSceneTheOtherWay)
{
    TScene object, camera;
    object.System.Rotation = {0, 0, 30};
    camera.World.Rotation = {0, 0, -30};
    const TVector3 p{40, 10, 0};
    // Turning the object +30 degrees about z and the camera -30 degrees must put the same point on
    // the same pixel.
    EXPECT_EQ(object.Screen(p), camera.Screen(p));
}

TEST(World3dTest, FrameAnimatesTransformsProjectsAndRendersOnlyVisibleObjects)
{
    TDIBRaster raster(640, 480);
    TScene shown, hidden;
    for (TScene* s : {&shown, &hidden}) {
        s->System.Raster = &raster;
        s->System.Velocity = {1, 0, 0};
        s->System.Spin = {0, 0, 2};
    }
    hidden.System.Visible = false;
    // One Render call moves each visible system by its Velocity and Spin once and then draws it;
    // the hidden system keeps its zero position and rotation.
    shown.World.Render();
    hidden.World.Render();
    EXPECT_EQ(shown.System.Position, (TVector3{1, 0, 0}));
    EXPECT_EQ(shown.System.Rotation, (TVector3{0, 0, 2}));
    EXPECT_EQ(hidden.System.Position, TVector3{});
    EXPECT_EQ(hidden.System.Rotation, TVector3{});
    // The particle at the origin moved one pixel to the right.
    EXPECT_EQ(raster.Pixel(321, 240), 0x00FFFFFFu);
}

TEST(World3dTest, RenderModesPlotWithinTheirBounds)
{
    struct TCase {
        TRenderMode Mode;
        TPoint At;
        bool Drawn;
    };
    // With center (0, 0), a point lands on its own x and y in the 64 by 48 raster. Single-pixel
    // modes accept 0 to 63 and 0 to 47. The star mode changes five pixels around its centre, so
    // the centre needs a one-pixel margin: 62,46 is drawn, but 63 and 0 are not.
    const TCase cases[] = {
        {TRenderMode::rmDraw, {63, 10}, true},        {TRenderMode::rmDraw, {64, 10}, false},
        {TRenderMode::rmDraw, {-1, 10}, false},       {TRenderMode::rmDraw, {10, 48}, false},
        {TRenderMode::rmDrawMixMode, {63, 47}, true}, {TRenderMode::rmDrawMixMode, {64, 10}, false},
        {TRenderMode::rmDrawStars, {62, 46}, true},   {TRenderMode::rmDrawStars, {63, 10}, false},
        {TRenderMode::rmDrawStars, {0, 10}, false},
    };
    for (const TCase& c : cases) {
        TDIBRaster raster(64, 48);
        raster.Clear(0x00102030);
        TScene scene(-200.0f, {0, 0});
        scene.System.Raster = &raster;
        scene.System.SetRenderMode(c.Mode);
        scene.System.Colors()[0] = 0x00804020;
        scene.System.SetPoint(0, {static_cast<float>(c.At.X), static_cast<float>(c.At.Y), 0});
        scene.System.Transform();
        scene.System.Project();
        scene.System.Render();
        // Every pixel that differs from the background is counted, so a mode that writes outside
        // its expected pixels fails.
        int changed = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                changed += raster.Pixel(x, y) != 0x00102030u;
        SCOPED_TRACE(testing::Message() << "mode " << int(c.Mode) << " at " << c.At.X << "," << c.At.Y);
        if (!c.Drawn) {
            EXPECT_EQ(changed, 0);
            continue;
        }
        const std::uint32_t at = raster.Pixel(c.At.X, c.At.Y);
        switch (c.Mode) {
        case TRenderMode::rmDraw: EXPECT_EQ(at, 0x00804020u); EXPECT_EQ(changed, 1); break;
        case TRenderMode::rmDrawMixMode: EXPECT_EQ(at, 0x00504040u); EXPECT_EQ(changed, 1); break;
        case TRenderMode::rmDrawStars:
            EXPECT_EQ(at, 0x00504040u);
            EXPECT_EQ(raster.Pixel(c.At.X + 1, c.At.Y), 0x00303038u);
            EXPECT_EQ(changed, 5);
            break;
        }
    }
}

TEST(World3dTest, UnknownRenderModeIsStoredButKeepsTheRoutine)
{
    TDIBRaster raster(64, 48);
    TScene scene(-200.0f, {10, 10});
    scene.System.Raster = &raster;
    scene.System.SetRenderMode(TRenderMode::rmDrawStars);
    // Mode 7 has no routine of its own; RenderMode reports 7, yet Render still draws with the star
    // routine chosen before it.
    scene.System.SetRenderMode(static_cast<TRenderMode>(7));
    EXPECT_EQ(static_cast<int>(scene.System.RenderMode()), 7);
    scene.System.Transform();
    scene.System.Project();
    scene.System.Render();
    EXPECT_EQ(raster.Pixel(11, 10), 0x003F3F3Fu); // a star's arm
}

TEST(World3dTest, SetCountClearsEveryParticleAndBoundsTheCount)
{
    TParticleSystem system;
    system.SetCount(3);
    system.SetPoint(2, {1, 2, 3});
    system.Colors()[1] = 0x123456;
    // Setting the same count again still zeroes every point and colour.
    system.SetCount(3);
    EXPECT_EQ(system.Point(2), TVector3{});
    EXPECT_EQ(system.Colors()[1], 0u);
    // A negative count becomes zero, and a count above MaxCount becomes MaxCount.
    system.SetCount(-5);
    EXPECT_EQ(system.Count(), 0);
    system.SetCount(INT_MAX);
    EXPECT_EQ(system.Count(), TParticleSystem::MaxCount);
}

} // namespace
} // namespace nocteva
