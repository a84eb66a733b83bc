/*
 * Implements the raster control's painting and the figure classes' geometry, drawing and copying,
 * plus their reflective class descriptions and registration. Each figure draws itself into a
 * TDIBRaster. The container walks its list in order, so later figures paint over earlier ones, and
 * FigureAt searches the same list from the end so that a hit matches what lies on top. Each
 * StaticClass builds its description once in a function-local static, and the register functions
 * hand those descriptions to the reflection registry.
 */
#include "core/graphics/GraphicObjects.h"

#include "core/graphics/BSpline.h"
#include "core/graphics/GraphicsFormatRules.h"

#include <QPainter>

namespace nocteva {

using namespace published;

// The 64-bit product keeps v * to from overflowing before the division. For example, client x 300
// on a 600-wide control with a 320-wide raster gives 300 * 320 / 600 = 160.
std::int32_t ScaleCoordinate(std::int32_t v, std::int32_t to, std::int32_t from)
{
    if (from <= 0)
        return 0;
    return static_cast<std::int32_t>(std::int64_t(v) * to / from);
}

// ---- TCustomGraphics

TCustomGraphics::TCustomGraphics(QWidget* Owner) : QWidget(Owner)
{
    // The raster covers every pixel: no background erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

TCustomGraphics::~TCustomGraphics() = default;

void TCustomGraphics::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TDIBRaster& raster = Raster();
    // The whole raster goes onto the whole client area, so a raster smaller than the control is
    // stretched and a larger one shrunk.
    raster.StretchPaintTo(painter, 0, 0, ClientWidth(), ClientHeight(), 0, 0, raster.Width(), raster.Height(),
                          TStretchMode::smColorOnColor);
}

// ---- TFigure

const TReflectiveClass& TFigure::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TFigure, TReflectivePersistent>("TFigure", {});
    return cls;
}

void TFigure::SetSize(TPoint Size)
{
    Width = Size.X;
    Height = Size.Y;
}

void TFigure::SetPosition(TPoint P)
{
    Left = P.X;
    Top = P.Y;
}

void TFigure::Draw(TDIBRaster&) {}

TRect TFigure::BoundsRect() const
{
    const TPoint size = GetSize();
    // A 10 x 4 figure at (5, 2) spans (5, 2) to (14, 5). GetSize is used rather than the fields,
    // so a text figure's rectangle follows its measured text.
    return TRect{Left, Top, Left + size.X - 1, Top + size.Y - 1};
}

void TFigure::AssignInnerProperties(const TReflectivePersistent& source)
{
    TReflectivePersistent::AssignInnerProperties(source);
    const auto& f = static_cast<const TFigure&>(source);
    // Goes through the virtual setters, so copying into a TDIBShape first gives it a new picture
    // of the source's size.
    SetPosition(TPoint{f.Left, f.Top});
    SetSize(TPoint{f.Width, f.Height});
}

// ---- TFigureList

const TReflectiveClass& TFigureList::StaticClass()
{
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TFigureList, TReflectiveObjectList>("TFigureList", {});
    return cls;
}

TFigure* TFigureList::FigureAt(TPoint P) const
{
    for (int i = Count() - 1; i >= 0; --i) {
        TFigure* f = Items(i);
        if (f && PointInsideRect(P, f->BoundsRect()))
            return f;
    }
    return nullptr;
}

bool TFigureList::AcceptsItem(const TReflectivePersistent* item) const
{
    // Only figures may enter the list; a null item is refused.
    return item && item->InheritsFrom(TFigure::StaticClass());
}

// ---- TFigureContainer

TFigureContainer::TFigureContainer(QWidget* Owner) : TCustomGraphics(Owner), FFigures(std::make_unique<TFigureList>()) {}

TFigureContainer::~TFigureContainer() = default;

void TFigureContainer::DrawFigures()
{
    for (int i = 0; i < FFigures->Count(); ++i)
        if (TFigure* f = FFigures->Items(i))
            f->Draw(Raster());
}

// ---- TDIBShape

const TReflectiveClass& TDIBShape::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TDIBShape, TFigure>("TDIBShape", {});
    return cls;
}

TDIBShape::TDIBShape() : FPicture(std::make_unique<TDIBRaster>(0, 0)) {}

void TDIBShape::SetSize(TPoint Size)
{
    // The old picture and its pixels are dropped; the new one is made before the base stores the
    // size.
    FPicture = std::make_unique<TDIBRaster>(Size.X, Size.Y);
    TFigure::SetSize(Size);
}

void TDIBShape::Draw(TDIBRaster& Raster) { FPicture->PasteTo(Raster, Left, Top); }

void TDIBShape::AssignInnerProperties(const TReflectivePersistent& source)
{
    TFigure::AssignInnerProperties(source);
    // Runs after the base call, whose SetSize has already replaced FPicture with one of the
    // source's size.
    static_cast<const TDIBShape&>(source).FPicture->CopyTo(*FPicture);
}

// ---- TTextFigure

const TReflectiveClass& TTextFigure::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TTextFigure, TFigure>(
        "TTextFigure", {
                           String("Text", &TTextFigure::Text),
                           Enumeration("HorizontalAlignment", &TTextFigure::HorizontalAlignment,
                                       {"haLeft", "haCenter", "haRight"}),
                       });
    return cls;
}

namespace {
std::uint32_t AlignmentFlag(THorizontalAlignment a)
{
    switch (a) {
    case THorizontalAlignment::haCenter: return tfCenter;
    case THorizontalAlignment::haRight: return tfRight;
    case THorizontalAlignment::haLeft: break;
    }
    // Left alignment is also what any value outside the three enumerators gets.
    return tfLeft;
}
} // namespace

// Width and Height play no part: the size is always the text measured in the figure's font and
// alignment.
TPoint TTextFigure::GetSize() const { return MeasureText(Font, Text, AlignmentFlag(HorizontalAlignment), 0); }

void TTextFigure::Draw(TDIBRaster& Raster)
{
    TCanvas* canvas = Raster.Canvas();
    if (!canvas)
        return;
    canvas->Font = Font;
    canvas->BrushStyle = TBrushStyle::bsClear;
    // The first call, with tfCalcRect, measures the text into r, starting from the zero-size
    // rectangle at (Left, Top). The second call then draws the text there with the chosen
    // alignment, and bsClear leaves the raster showing behind the glyphs.
    TPlatformRect r{Left, Top, Left, Top};
    canvas->DrawText(Text, r, tfCalcRect | tfNoPrefix | tfNoClip);
    canvas->DrawText(Text, r, AlignmentFlag(HorizontalAlignment) | tfNoPrefix | tfNoClip);
}

void TTextFigure::AssignInnerProperties(const TReflectivePersistent& source)
{
    TFigure::AssignInnerProperties(source);
    Font = static_cast<const TTextFigure&>(source).Font;
}

// ---- TBevelBox

const TReflectiveClass& TBevelBox::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TBevelBox, TFigure>("TBevelBox", {});
    return cls;
}

void TBevelBox::Draw(TDIBRaster& Raster)
{
    TCanvas* canvas = Raster.Canvas();
    if (!canvas)
        return;
    // The inclusive rectangle goes to the platform unchanged, whose right and
    // bottom edges are exclusive: the last column and row stay untouched.
    const TRect b = BoundsRect();
    const TPlatformRect r{b.Left, b.Top, b.Right, b.Bottom};
    canvas->BrushStyle = TBrushStyle::bsSolid;
    canvas->BrushColor = Color;
    canvas->FillRect(r);
    canvas->DrawEdgeRaised(r);
}

void TBevelBox::AssignInnerProperties(const TReflectivePersistent& source)
{
    TFigure::AssignInnerProperties(source);
    Color = static_cast<const TBevelBox&>(source).Color;
}

// ---- registration

void RegisterGraphicObjectsClasses()
{
    RegisterReflectiveClass(TFigure::StaticClass());
    RegisterReflectiveClass(TFigureList::StaticClass());
    RegisterReflectiveClass(TDIBShape::StaticClass());
}

void RegisterGraphicsClasses()
{
    // The format rules go in with the classes, so that readers of the byte format know the lengths
    // of B-spline point data.
    RegisterGraphicObjectsClasses();
    RegisterBSplineClasses();
    RegisterGraphicsFormatRules();
}

} // namespace nocteva
