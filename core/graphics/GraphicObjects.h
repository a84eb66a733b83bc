#pragma once
// The control that shows a raster (everything is drawn into the raster off
// screen; painting only stretches it over the client area), the container of
// movable figures drawn into that raster, and the figures.

#include "core/graphics/DIBRaster.h"
#include "core/graphics/RasterPair.h"
#include "core/persistence/ReflectionObjects.h"
#include "core/platform/DrawingSurface.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

namespace nocteva {

// The conversions of a control between client and raster coordinates:
// v * to div from, integer products, division truncating; 0 when the size
// divided by is not positive (a control without area yet).
std::int32_t ScaleCoordinate(std::int32_t v, std::int32_t to, std::int32_t from);

class TCustomGraphics : public QWidget {
public:
    explicit TCustomGraphics(QWidget* Owner = nullptr);
    ~TCustomGraphics() override;

    TDIBRaster& Raster() const { return FRasters->Raster(); }
    // Present only when double-buffered.
    TDIBRaster* BackRaster() const { return FRasters->BackRaster(); }
    bool DoubleBuffered() const { return FRasters->DoubleBuffered(); }

    // New rasters of the size (contents not kept).
    void SetRasterSize(std::int32_t AWidth, std::int32_t AHeight) { FRasters->SetRasterSize(AWidth, AHeight); }
    void SetDoubleBuffered(bool Value) { FRasters->SetDoubleBuffered(Value); }
    // Exchanges Raster and BackRaster when double-buffered.
    void SwapRasters() { FRasters->SwapRasters(); }

    std::int32_t ClientWidth() const { return width(); }
    std::int32_t ClientHeight() const { return height(); }
    std::int32_t RasterToClientX(std::int32_t X) const { return ScaleCoordinate(X, ClientWidth(), FRasters->Width()); }
    std::int32_t RasterToClientY(std::int32_t Y) const { return ScaleCoordinate(Y, ClientHeight(), FRasters->Height()); }
    TPoint RasterToClient(TPoint P) const { return TPoint{RasterToClientX(P.X), RasterToClientY(P.Y)}; }
    std::int32_t ClientToRasterX(std::int32_t X) const { return ScaleCoordinate(X, FRasters->Width(), ClientWidth()); }
    std::int32_t ClientToRasterY(std::int32_t Y) const { return ScaleCoordinate(Y, FRasters->Height(), ClientHeight()); }
    TPoint ClientToRaster(TPoint P) const { return TPoint{ClientToRasterX(P.X), ClientToRasterY(P.Y)}; }
    TRect RasterBounds() const { return FRasters->Raster().BoundsRect(); }

protected:
    // Shows and sizes the given rasters (not owned; they outlive the control)
    // instead of its own: a control that shows an engine's frames.
    void ShowRasters(TRasterPair& Rasters) { FRasters = &Rasters; }

    // Stretches the raster over the client area without smoothing; nothing
    // else is drawn and the background is never erased.
    void paintEvent(QPaintEvent* event) override;

private:
    TRasterPair FOwnRasters;
    TRasterPair* FRasters = &FOwnRasters;
};

// A movable figure drawn into a raster. Its rectangle is the inclusive
// (Left, Top, Left + Width - 1, Top + Height - 1).
class TFigure : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TFigure)
public:
    TFigure() = default;

    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Left = 0;
    std::int32_t Top = 0;

    virtual TPoint GetSize() const { return TPoint{Width, Height}; }
    virtual void SetSize(TPoint Size);
    virtual void SetPosition(TPoint P);
    // A bare figure draws nothing.
    virtual void Draw(TDIBRaster& Raster);
    TRect BoundsRect() const;

    void AssignInnerProperties(const TReflectivePersistent& source) override;
};

// An owning list of figures.
class TFigureList : public TReflectiveObjectList {
    NOCTEVA_REFLECTIVE_CLASS(TFigureList)
public:
    TFigureList() = default;
    int Add(std::unique_ptr<TFigure> Figure) { return TReflectiveObjectList::Add(std::move(Figure)); }
    TFigure* Items(int Index) const { return static_cast<TFigure*>(TReflectiveObjectList::Items(Index)); }
    // The topmost figure whose rectangle strictly contains P, or none.
    TFigure* FigureAt(TPoint P) const;

protected:
    bool AcceptsItem(const TReflectivePersistent* item) const override;
};

class TFigureContainer : public TCustomGraphics {
public:
    explicit TFigureContainer(QWidget* Owner = nullptr);
    ~TFigureContainer() override;

    TFigureList& Figures() const { return *FFigures; }
    // Draws every figure in list order; the raster is not cleared first.
    virtual void DrawFigures();

private:
    std::unique_ptr<TFigureList> FFigures;
};

// A figure showing a picture of its own size.
class TDIBShape : public TFigure {
    NOCTEVA_REFLECTIVE_CLASS(TDIBShape)
public:
    TDIBShape();
    TDIBRaster& Picture() const { return *FPicture; }
    // A new picture of the size (rounded up to even), then the size.
    void SetSize(TPoint Size) override;
    void Draw(TDIBRaster& Raster) override;
    void AssignInnerProperties(const TReflectivePersistent& source) override;

private:
    std::unique_ptr<TDIBRaster> FPicture;
};

enum class THorizontalAlignment { haLeft, haCenter, haRight };

// A figure of text; it is always as large as its text in its font.
class TTextFigure : public TFigure {
    NOCTEVA_REFLECTIVE_CLASS(TTextFigure)
public:
    TTextFigure() = default;
    std::string Text;
    TFont Font;
    THorizontalAlignment HorizontalAlignment = THorizontalAlignment::haLeft;

    TPoint GetSize() const override;
    void SetSize(TPoint) override {}
    void Draw(TDIBRaster& Raster) override;
    void AssignInnerProperties(const TReflectivePersistent& source) override;
};

// A filled box with a raised edge.
class TBevelBox : public TFigure {
    NOCTEVA_REFLECTIVE_CLASS(TBevelBox)
public:
    TBevelBox() = default;
    std::uint32_t Color = 0x00C0C0C0; // platform colour value
    void Draw(TDIBRaster& Raster) override;
    void AssignInnerProperties(const TReflectivePersistent& source) override;
};

// Registers TFigure, TFigureList and TDIBShape.
void RegisterGraphicObjectsClasses();
// Every persisted class of the graphics subsystem (the figures above and
// TBSpline).
void RegisterGraphicsClasses();

} // namespace nocteva
