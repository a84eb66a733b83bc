/*
 * Implements the point-particle pipeline. RotateVector and a per-angle cosine and sine pair do the
 * single-precision rotations. TParticleSystem keeps its particles as parallel arrays (object,
 * camera and screen coordinates plus colours) that SetCount sizes together, and hands the loops of
 * Transform and Project to ParticleKernels. It plots with the routine its render mode selects.
 * TWorld3d supplies the camera these steps read and drives them in Animate, Transform, Project,
 * Render order for each visible object.
 */
#include "core/particles/World3d.h"

#include <algorithm>

namespace nocteva {

namespace {

// Cosine and sine of an angle in degrees, once per pass.
struct TTurn {
    // The cosine and sine are computed once per angle, so the particle loops only multiply.
    explicit TTurn(float degrees)
    {
        const float radians = degrees / DegreesPerRadian;
        C = CosSingle(radians);
        S = SinSingle(radians);
    }
    float C, S;
};

} // namespace

TVector3 RotateVector(TVector3 v, TVector3 Angles)
{
    // For example, v = (0, 1, 0) turned 90 degrees about x gives y1 ≈ 0 and z1 = 1, so the result
    // is about (0, 0, 1). It is not exact, because the cosine of 90 degrees in single precision is
    // not exactly zero.
    const TTurn ax(Angles.X), ay(Angles.Y), az(Angles.Z);
    const float y1 = v.Y * ax.C - v.Z * ax.S;
    const float z1 = v.Y * ax.S + v.Z * ax.C;
    const float x2 = v.X * ay.C + z1 * ay.S;
    const float z2 = z1 * ay.C - v.X * ay.S;
    const float x3 = x2 * az.C - y1 * az.S;
    const float y3 = x2 * az.S + y1 * az.C;
    return {x3, y3, z2};
}

// ---- TParticleSystem

void TParticleSystem::Allocate()
{
    const auto n = static_cast<std::size_t>(FCount);
    // Every array gets exactly FCount zeroed entries, so any index below Count is valid in all of
    // them.
    for (auto* v : {&FPointX, &FPointY, &FPointZ, &FTransX, &FTransY, &FTransZ})
        v->assign(n, 0.0f);
    FScreenX.assign(n, 0);
    FScreenY.assign(n, 0);
    FColors.assign(n, 0);
}

void TParticleSystem::Release()
{
    for (auto* v : {&FPointX, &FPointY, &FPointZ, &FTransX, &FTransY, &FTransZ})
        std::vector<float>().swap(*v);
    std::vector<std::int32_t>().swap(FScreenX);
    std::vector<std::int32_t>().swap(FScreenY);
    std::vector<std::uint32_t>().swap(FColors);
}

void TParticleSystem::SetCount(std::int32_t N)
{
    Release();
    // For example, -5 becomes 0 and 200000 becomes 100000.
    FCount = std::clamp(N, 0, MaxCount);
    Allocate();
}

void TParticleSystem::SetPoint(std::int32_t i, TVector3 P)
{
    // i must be in 0..Count-1.
    FPointX[i] = P.X;
    FPointY[i] = P.Y;
    FPointZ[i] = P.Z;
}

void TParticleSystem::SetRenderMode(TRenderMode Mode)
{
    FRenderMode = Mode;
    switch (Mode) {
    case TRenderMode::rmDraw: FPlot = &TParticleSystem::PlotPlain; break;
    case TRenderMode::rmDrawMixMode: FPlot = &TParticleSystem::PlotMixed; break;
    case TRenderMode::rmDrawStars: FPlot = &TParticleSystem::PlotStars; break;
    }
}

void TParticleSystem::Animate()
{
    // Animate moves the object itself; the points are left untouched and follow only through
    // Transform.
    Rotation = {Rotation.X + Spin.X, Rotation.Y + Spin.Y, Rotation.Z + Spin.Z};
    Position = {Position.X + Velocity.X, Position.Y + Velocity.Y, Position.Z + Velocity.Z};
}

void TParticleSystem::Transform()
{
    const TVector3 camera = World ? World->Rotation : TVector3{};
    const TVector3 cameraAt = World ? World->Position : TVector3{};
    // The object's turn is taken relative to the camera's. The offset to the camera is turned by
    // the negated camera angles. Without a world, the camera sits at the origin and is not turned.
    const TTurn ax(Rotation.X - camera.X), ay(Rotation.Y - camera.Y), az(Rotation.Z - camera.Z);
    const TVector3 offset = RotateVector({Position.X - cameraAt.X, Position.Y - cameraAt.Y, Position.Z - cameraAt.Z},
                                         {-camera.X, -camera.Y, -camera.Z});
    // The three rotations and the offset, particle by particle: the same
    // operations on the same values as three whole passes and a fourth.
    const float turn[6] = {ax.C, ax.S, ay.C, ay.S, az.C, az.S};
    const float at[3] = {offset.X, offset.Y, offset.Z};
    ParticleKernels().TurnPoints(FPointX.data(), FPointY.data(), FPointZ.data(), static_cast<std::size_t>(FCount),
                                 turn, at, FTransX.data(), FTransY.data(), FTransZ.data());
}

void TParticleSystem::Project()
{
    // Without a world, the eye distance and the screen centre are 0.
    const float d = World ? World->EyeDistance : 0.0f;
    const float cx = World ? static_cast<float>(World->Center.X) : 0.0f;
    const float cy = World ? static_cast<float>(World->Center.Y) : 0.0f;
    // A particle at z = D divides by zero: the infinite or undefined point
    // converts to the integer-indefinite value and is not drawn.
    ParticleKernels().ProjectPoints(FTransX.data(), FTransY.data(), FTransZ.data(), static_cast<std::size_t>(FCount),
                                    d, cx, cy, FScreenX.data(), FScreenY.data());
}

void TParticleSystem::Render()
{
    // With no raster, or a raster without pixels, nothing is plotted.
    if (Raster && Raster->Bits())
        (this->*FPlot)();
}

void TParticleSystem::PlotPlain()
{
    const std::uint32_t w = static_cast<std::uint32_t>(Raster->Width());
    const std::uint32_t h = static_cast<std::uint32_t>(Raster->Height());
    std::uint32_t* bits = Raster->Bits();
    for (std::int32_t i = 0; i < FCount; ++i) {
        // Negative coordinates become large unsigned ones: one test per axis.
        const auto x = static_cast<std::uint32_t>(FScreenX[i]), y = static_cast<std::uint32_t>(FScreenY[i]);
        if (x < w && y < h)
            bits[static_cast<std::size_t>(y) * w + x] = FColors[i];
    }
}

void TParticleSystem::PlotMixed()
{
    const std::uint32_t w = static_cast<std::uint32_t>(Raster->Width());
    const std::uint32_t h = static_cast<std::uint32_t>(Raster->Height());
    std::uint32_t* bits = Raster->Bits();
    for (std::int32_t i = 0; i < FCount; ++i) {
        const auto x = static_cast<std::uint32_t>(FScreenX[i]), y = static_cast<std::uint32_t>(FScreenY[i]);
        if (x < w && y < h) {
            std::uint32_t& p = bits[static_cast<std::size_t>(y) * w + x];
            p = AddShiftedColor(p, FColors[i], 1);
        }
    }
}

void TParticleSystem::PlotStars()
{
    for (std::int32_t i = 0; i < FCount; ++i)
        Raster->PlotStar(FScreenX[i], FScreenY[i], FColors[i]);
}

// ---- TWorld3d

TWorld3d::TWorld3d(TVector3 APosition, TPoint ACenter, TVector3 ARotation, float AEyeDistance)
    : Position(APosition), Rotation(ARotation), EyeDistance(AEyeDistance), Center(ACenter)
{
}

void TWorld3d::Add(TObject3d& Object)
{
    // An object that is added twice appears twice in the list, so it is animated and drawn twice
    // per frame.
    FObjects.push_back(&Object);
    Object.World = this;
}

void TWorld3d::Render()
{
    for (TObject3d* o : FObjects) {
        // Invisible objects are also not animated, so their motion stands still.
        if (!o->Visible)
            continue;
        // Animate runs first, so each frame is drawn in its advanced state.
        o->Animate();
        o->Transform();
        o->Project();
        o->Render();
    }
}

} // namespace nocteva
