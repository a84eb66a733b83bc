#pragma once
// The about frame: a title with the product name and version, a logo that
// ripples like water under the mouse, a page of information text and two
// links to the product's web pages.

#include <QLabel>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform/Picture.h"

class QImage;
class QPlainTextEdit;
class QTabWidget;
class QTimer;

namespace nocteva {

class TDIBRaster;
class TGUITranslator;
class TWaterize;

// Whether a pointer at (X, Y) disturbs the water of a logo of the given
// size: only more than one pixel inside its border, where the 3 x 3 block
// around the pointer lies inside the surface's inner part.
bool DisturbsLogoWater(int x, int y, int width, int height);

// The water over a logo, without a window: the logo's raster, the raster
// the refracted logo is drawn into and the water filter.
class TRippleLogo {
public:
    TRippleLogo();
    ~TRippleLogo();

    void SetLogo(const TPicture& picture);
    bool Empty() const { return FLogoRaster == nullptr; }
    int Width() const;
    int Height() const;

    // One step of the water: the logo refracted into the ripple raster.
    void Step();
    // A click: a strong wave over the whole surface.
    void Shake();
    // The pointer moved to (X, Y): a small raised block there. False when
    // the point is not inside (DisturbsLogoWater).
    bool Disturb(int x, int y);

    const TDIBRaster* LogoRaster() const { return FLogoRaster.get(); }
    const TDIBRaster* RippleRaster() const { return FRippleRaster.get(); }
    TWaterize* Ripples() const { return FRipples.get(); }

    // The sum of the absolute heights of the disturbed surface: how much the
    // water moves.
    std::int64_t SurfaceEnergy() const;

private:
    std::unique_ptr<TDIBRaster> FLogoRaster;
    std::unique_ptr<TDIBRaster> FRippleRaster;
    std::unique_ptr<TWaterize> FRipples;
};

// A label that opens its address in the browser when clicked.
class THotLink : public QLabel {
public:
    THotLink(QWidget* parent, const char* name, QUrl url);
    const QUrl& Url() const { return FUrl; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl FUrl;
};

class TfraAbout;

// The paint box of the logo: paints the ripple raster 1:1 and passes clicks
// and moves to the frame.
class TLogoPaintBox : public QWidget {
public:
    explicit TLogoPaintBox(TfraAbout* frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TfraAbout* FFrame;
};

class TfraAbout : public QWidget {
public:
    // CLASSNAME's translation table adds to the about frame's own.
    explicit TfraAbout(QWidget* parent = nullptr, std::string_view className = "TfraAbout");
    ~TfraAbout() override;

    // The title reads NAME + " - Version " + the product version.
    void SetProductName(const std::string& name);
    const std::string& ProductName() const { return FProductName; }
    const std::string& ProductVersion() const { return FProductVersion; }

    void SetLogo(const TPicture& picture);
    void SetAnimating(bool value);
    bool Animating() const;

    TRippleLogo& Logo() { return FLogo; }

    // The timer's event: one step of the water, painted.
    void tmrAnimTimer();
    void pbLogoClick();
    void pbLogoMouseMove(int x, int y);

    TGUITranslator* gtFrameTranslator;
    QLabel* pnlProgramAndVersion;
    QTabWidget* pgAbout;
    QWidget* tshLogo;
    QWidget* pnlLogo;
    TLogoPaintBox* pbLogo;
    QWidget* tshInfo;
    QPlainTextEdit* txtInfo;
    THotLink* lnkHomepage;
    THotLink* lnkSupport;
    QTimer* tmrAnim;

private:
    TRippleLogo FLogo;
    std::string FProductName;
    std::string FProductVersion;
};

// The product's logo picture, as shipped in the programs.
TPicture NoctevaLogoPicture();
QImage NoctevaLogoImage();

} // namespace nocteva
