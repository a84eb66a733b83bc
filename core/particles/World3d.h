#pragma once
// A minimal 3D pipeline for point particles: a world (the camera: position,
// orientation, screen centre, eye distance) holds objects; once per frame it
// lets every visible object move, turns its points into camera space,
// projects them and plots them into a raster. The only object kind is the
// particle system.
//
// All arithmetic is single precision, operation by operation, as the
// editor and the player compute; angles are degrees.

#include "core/graphics/DIBRaster.h"
#include "core/particles/ParticleKernels.h"

#include <cstdint>
#include <vector>

namespace nocteva {

struct TVector3 {
    float X = 0.0f, Y = 0.0f, Z = 0.0f;
    bool operator==(const TVector3&) const = default;
};

// v rotated about x, then y, then z by the angles (degrees) of Angles.
TVector3 RotateVector(TVector3 v, TVector3 Angles);

class TWorld3d;

class TObject3d {
public:
    TObject3d() = default;
    virtual ~TObject3d() = default;
    TObject3d(const TObject3d&) = delete;
    TObject3d& operator=(const TObject3d&) = delete;

    virtual void Animate() = 0;
    virtual void Transform() = 0;
    virtual void Project() = 0;
    virtual void Render() = 0;

    TWorld3d* World = nullptr; // set by TWorld3d::Add; not owned
    TVector3 Position;
    TVector3 Rotation;
    bool Visible = true;
};

// Stored in one byte, in this order.
enum class TRenderMode : std::uint8_t { rmDraw = 0, rmDrawMixMode = 1, rmDrawStars = 2 };

class TParticleSystem : public TObject3d {
public:
    // More particles than this are never allocated: a count read from
    // damaged data must not take the memory of the machine.
    static constexpr std::int32_t MaxCount = 100000;

    TParticleSystem() = default;

    std::int32_t Count() const { return FCount; }
    // Drops every particle and makes N new ones at (0, 0, 0), colour 0; a
    // count outside 0..MaxCount is brought into it.
    virtual void SetCount(std::int32_t N);

    TRenderMode RenderMode() const { return FRenderMode; }
    // A mode outside the three is stored but keeps the plotting routine.
    void SetRenderMode(TRenderMode Mode);

    // Positions in object coordinates and colours 0x00RRGGBB, written by the
    // owner; camera coordinates (Transform) and screen points (Project).
    // Each array holds Count entries, one array per coordinate.
    TVector3 Point(std::int32_t i) const { return {FPointX[i], FPointY[i], FPointZ[i]}; }
    void SetPoint(std::int32_t i, TVector3 P);
    TVector3 TransformedPoint(std::int32_t i) const { return {FTransX[i], FTransY[i], FTransZ[i]}; }
    TPoint ScreenPoint(std::int32_t i) const { return {FScreenX[i], FScreenY[i]}; }
    std::uint32_t* Colors() { return FColors.data(); }
    const std::uint32_t* Colors() const { return FColors.data(); }

    // Target of Render; not owned, set by the owner before each frame.
    TDIBRaster* Raster = nullptr;
    // Added to Position and (degrees) to Rotation by every Animate.
    TVector3 Velocity;
    TVector3 Spin;

    void Animate() override;
    // Points rotated by Rotation - World.Rotation, then moved by the
    // object's offset from the camera seen from the camera.
    void Transform() override;
    // Central projection onto the world's screen.
    void Project() override;
    // Plots every particle in index order with the selected routine.
    void Render() override;

protected:
    virtual void Allocate();
    virtual void Release();

    std::int32_t FCount = 0;
    std::vector<float> FPointX, FPointY, FPointZ;
    std::vector<float> FTransX, FTransY, FTransZ;
    std::vector<std::int32_t> FScreenX, FScreenY;
    std::vector<std::uint32_t> FColors;

private:
    void PlotPlain();
    void PlotMixed();
    void PlotStars();

    TRenderMode FRenderMode = TRenderMode::rmDraw;
    void (TParticleSystem::*FPlot)() = &TParticleSystem::PlotPlain;
};

class TWorld3d {
public:
    TWorld3d(TVector3 APosition, TPoint ACenter, TVector3 ARotation, float AEyeDistance);
    TWorld3d(const TWorld3d&) = delete;
    TWorld3d& operator=(const TWorld3d&) = delete;

    int Count() const { return static_cast<int>(FObjects.size()); }
    TObject3d* Items(int Index) const { return FObjects.at(static_cast<std::size_t>(Index)); }
    // Appends the object (not owned) and makes this its world.
    void Add(TObject3d& Object);
    // One frame: every visible object in turn is animated, transformed,
    // projected and rendered.
    void Render();

    TVector3 Position;
    TVector3 Rotation;
    float EyeDistance;
    TPoint Center;

private:
    std::vector<TObject3d*> FObjects;
};

} // namespace nocteva
