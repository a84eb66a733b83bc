/*
 * Builds the about frame and drives its rippling logo. TRippleLogo keeps three objects that exist
 * together or not at all: the logo's raster, a ripple raster of the same size and the water
 * filter. The frame's timer calls Step and repaints. The paint box copies the ripple raster onto
 * the screen and turns left clicks into Shake and pointer moves into Disturb. The links open only
 * web addresses, and the shipped logo is decoded from embedded PNG bytes into a TPicture.
 */
#include "apps/shared/AboutFrame.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

#include "core/graphics/DIBRaster.h"
#include "core/graphics/Filters.h"
#include "core/model/ScreenSaverModel.h"
#include "core/translation/FormTables.h"
#include "core/translation/GUITranslator.h"

// resources/nocteva-logo.png, embedded by the build.
extern const char kNoctevaLogo[];
extern const std::size_t kNoctevaLogo_size;

namespace nocteva {

namespace {

// The water: a click raises two stripes of waves over the whole surface, a
// move of the pointer a 3 x 3 block; the timer steps every 30 ms.
constexpr float kShakeAmplitude = 1200.0f;
constexpr float kShakeFrequency = 2.0f;
constexpr std::int16_t kDisturbHeight = 1600;
constexpr int kAnimationInterval = 30;

// The product's own pages: the links must never lead to a third party.
const char* const kHomepageUrl = "https://nocteva.example/";
const char* const kSupportUrl = "https://nocteva.example/support/";

} // namespace

// Keeps the 3 x 3 block that Disturb raises one pixel clear of the border. For a width of 100, X
// runs from 2 to 97, so the block covers columns 1 to 98 and never touches 0 or 99. A logo 4 or
// fewer pixels wide or high never passes.
bool DisturbsLogoWater(int x, int y, int width, int height)
{
    return x > 1 && x < width - 2 && y > 1 && y < height - 2;
}

// ---------------------------------------------------------------------------
// TRippleLogo

TRippleLogo::TRippleLogo() = default;
TRippleLogo::~TRippleLogo() = default;

void TRippleLogo::SetLogo(const TPicture& picture)
{
    FLogoRaster = RasterFromGraphic(picture);
    // A picture without width clears all three members, so Empty() is true and Step, Shake,
    // Disturb and SurfaceEnergy do nothing.
    if (FLogoRaster->Width() <= 0) {
        FLogoRaster.reset();
        FRippleRaster.reset();
        FRipples.reset();
        return;
    }
    // The ripple raster starts as a copy of the logo, so a paint before the first Step shows the
    // plain logo.
    FRippleRaster = std::make_unique<TDIBRaster>(FLogoRaster->Width(), FLogoRaster->Height());
    FLogoRaster->CopyTo(*FRippleRaster);
    // The filter has the logo's size, so Execute maps the logo onto the ripple raster pixel for
    // pixel.
    FRipples = std::make_unique<TWaterize>(FLogoRaster->Width(), FLogoRaster->Height());
}

int TRippleLogo::Width() const
{
    return FLogoRaster ? FLogoRaster->Width() : 0;
}

int TRippleLogo::Height() const
{
    return FLogoRaster ? FLogoRaster->Height() : 0;
}

void TRippleLogo::Step()
{
    // Checking FRipples alone is enough: it is set only together with both rasters.
    if (FRipples)
        FRipples->Execute(*FLogoRaster, *FRippleRaster);
}

void TRippleLogo::Shake()
{
    if (FRipples)
        AddWave(FRipples->Surface(), kShakeAmplitude, 0.0f, kShakeFrequency);
}

bool TRippleLogo::Disturb(int x, int y)
{
    // The bounds test comes first, so SetHeightBlock at (X - 1, Y - 1) always stays inside the
    // surface.
    if (!FRipples || !DisturbsLogoWater(x, y, Width(), Height()))
        return false;
    SetHeightBlock(FRipples->Surface(), x - 1, y - 1, kDisturbHeight, 3, 3);
    return true;
}

std::int64_t TRippleLogo::SurfaceEnergy() const
{
    if (!FRipples)
        return 0;
    const TRefractionMap& surface = FRipples->Surface();
    // The count is taken in size_t so that a large surface cannot overflow int in the product.
    const std::size_t count =
        static_cast<std::size_t>(surface.MapWidth()) * static_cast<std::size_t>(surface.MapHeight());
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += std::abs(static_cast<int>(surface.Heights()[i]));
    return sum;
}

// ---------------------------------------------------------------------------
// THotLink

THotLink::THotLink(QWidget* parent, const char* name, QUrl url)
    : QLabel(parent), FUrl(std::move(url))
{
    setObjectName(QLatin1String(name));
    setCursor(Qt::PointingHandCursor);
    setToolTip(FUrl.toString());
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::Link));
    setPalette(p);
}

void THotLink::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The base handler runs first. The link opens only for a left-button release inside the label,
    // so a press dragged out of the label and released elsewhere opens nothing. Only http and
    // https addresses are handed to the desktop.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && (FUrl.scheme() == QLatin1String("https") || FUrl.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(FUrl);
}

// ---------------------------------------------------------------------------
// TLogoPaintBox

TLogoPaintBox::TLogoPaintBox(TfraAbout* frame)
    : QWidget(nullptr), FFrame(frame)
{
    setObjectName(QStringLiteral("pbLogo"));
    // Tracking delivers moves without a button held, so merely passing the pointer over the logo
    // disturbs the water.
    setMouseTracking(true);
    // paintEvent covers the whole box in both of its branches, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLogoPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TDIBRaster* raster = FFrame->Logo().RippleRaster();
    // No logo has been set, or it was empty: the box is filled black, like its panel.
    if (raster == nullptr) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Painted 1:1. SetLogo fixes the box at the raster's size, so the raster fills the box
    // exactly.
    raster->PaintTo(painter, 0, 0, raster->Width(), raster->Height(), 0, 0);
}

void TLogoPaintBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FFrame->pbLogoClick();
}

void TLogoPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    FFrame->pbLogoMouseMove(p.x(), p.y());
}

// ---------------------------------------------------------------------------
// TfraAbout

TfraAbout::TfraAbout(QWidget* parent, std::string_view className)
    : QWidget(parent), gtFrameTranslator(CreateFormTranslator(this, "TfraAbout", "gtFrameTranslator")),
      FProductVersion(ProgramVersion())
{
    setObjectName(QStringLiteral("fraAbout"));
    // The class's table is merged before any control exists; Translate runs only at the end, once
    // every control has been created and named.
    MergeFormTranslationTable(*gtFrameTranslator, className);

    pnlProgramAndVersion = new QLabel(this);
    pnlProgramAndVersion->setObjectName(QStringLiteral("pnlProgramAndVersion"));
    pnlProgramAndVersion->setAlignment(Qt::AlignCenter);
    QFont title = pnlProgramAndVersion->font();
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    pnlProgramAndVersion->setFont(title);

    pgAbout = new QTabWidget(this);
    pgAbout->setObjectName(QStringLiteral("pgAbout"));
    pgAbout->setDocumentMode(true);

    // Created without a parent: addTab makes the tab widget its owner.
    tshLogo = new QWidget;
    tshLogo->setObjectName(QStringLiteral("tshLogo"));
    pnlLogo = new QWidget(tshLogo);
    pnlLogo->setObjectName(QStringLiteral("pnlLogo"));
    pnlLogo->setAutoFillBackground(true);
    QPalette black = pnlLogo->palette();
    black.setColor(QPalette::Window, Qt::black);
    pnlLogo->setPalette(black);
    // Made with the frame so it can call back into it, then reparented into the panel, which owns
    // and deletes it.
    pbLogo = new TLogoPaintBox(this);
    pbLogo->setParent(pnlLogo);
    // The grid keeps the paint box centred when the panel is resized.
    auto* logoLayout = new QGridLayout(pnlLogo);
    logoLayout->addWidget(pbLogo, 0, 0, Qt::AlignCenter);
    auto* logoPage = new QVBoxLayout(tshLogo);
    logoPage->setContentsMargins(0, 0, 0, 0);
    logoPage->addWidget(pnlLogo);
    pgAbout->addTab(tshLogo, QString());

    tshInfo = new QWidget;
    tshInfo->setObjectName(QStringLiteral("tshInfo"));
    txtInfo = new QPlainTextEdit(tshInfo);
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    txtInfo->setReadOnly(true);
    txtInfo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* infoPage = new QVBoxLayout(tshInfo);
    infoPage->setContentsMargins(0, 0, 0, 0);
    infoPage->addWidget(txtInfo);
    pgAbout->addTab(tshInfo, QString());

    lnkHomepage = new THotLink(this, "lnkHomepage", QUrl(QString::fromLatin1(kHomepageUrl)));
    lnkSupport = new THotLink(this, "lnkSupport", QUrl(QString::fromLatin1(kSupportUrl)));
    auto* links = new QHBoxLayout;
    links->addWidget(lnkHomepage);
    links->addStretch(1);
    links->addWidget(lnkSupport);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlProgramAndVersion);
    layout->addWidget(pgAbout, 1);
    layout->addLayout(links);

    tmrAnim = new QTimer(this);
    tmrAnim->setObjectName(QStringLiteral("tmrAnim"));
    tmrAnim->setInterval(kAnimationInterval);
    connect(tmrAnim, &QTimer::timeout, this, [this] { tmrAnimTimer(); });

    gtFrameTranslator->Translate();
}

TfraAbout::~TfraAbout() = default;

void TfraAbout::SetProductName(const std::string& name)
{
    FProductName = name;
    // The version part was fixed at construction from ProgramVersion; only the name changes here.
    pnlProgramAndVersion->setText(QString::fromStdString(name + " - Version " + FProductVersion));
}

void TfraAbout::SetLogo(const TPicture& picture)
{
    FLogo.SetLogo(picture);
    // An empty logo gives a 0 x 0 box. The panel always keeps an 8-pixel margin on each side of
    // the logo.
    pbLogo->setFixedSize(FLogo.Width(), FLogo.Height());
    pnlLogo->setMinimumSize(FLogo.Width() + 16, FLogo.Height() + 16);
    pbLogo->update();
}

void TfraAbout::SetAnimating(bool value)
{
    // The constructor never starts the timer: the water moves only after SetAnimating(true).
    if (value)
        tmrAnim->start();
    else
        tmrAnim->stop();
}

bool TfraAbout::Animating() const
{
    return tmrAnim->isActive();
}

void TfraAbout::tmrAnimTimer()
{
    FLogo.Step();
    pbLogo->update();
}

void TfraAbout::pbLogoClick()
{
    FLogo.Shake();
}

void TfraAbout::pbLogoMouseMove(int x, int y)
{
    FLogo.Disturb(x, y);
}

QImage NoctevaLogoImage()
{
    // Gives a null image when the embedded bytes do not decode as PNG.
    return QImage::fromData(reinterpret_cast<const uchar*>(kNoctevaLogo), static_cast<int>(kNoctevaLogo_size), "PNG");
}

TPicture NoctevaLogoPicture()
{
    QImage image = NoctevaLogoImage();
    TPicture picture;
    // A logo that does not decode yields a default TPicture, which SetLogo treats as empty.
    if (image.isNull())
        return picture;
    // RGB32 makes every pixel four bytes, which is the layout the Pixels vector receives.
    image = std::move(image).convertToFormat(QImage::Format_RGB32);
    picture.Width = image.width();
    picture.Height = image.height();
    picture.Pixels.resize(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height));
    // Copied one scan line at a time, Width * 4 bytes each, so the picture gets exactly Width
    // pixels per row, whatever the image's stride.
    for (int y = 0; y < picture.Height; ++y)
        std::memcpy(picture.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width),
                    image.constScanLine(y), static_cast<std::size_t>(picture.Width) * 4);
    return picture;
}

} // namespace nocteva
