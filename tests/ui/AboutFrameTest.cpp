#include "apps/player/AboutNoctevantSaverFrame.h"
#include "apps/shared/AboutFrame.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

#include "core/graphics/DIBRaster.h"
#include "core/model/ScreenSaverModel.h"

using namespace nocteva;

namespace {

// How many pixels of the rippled logo differ from the logo itself.
int DisturbedPixels(const TRippleLogo& logo)
{
    const TDIBRaster& a = *logo.LogoRaster();
    const TDIBRaster& b = *logo.RippleRaster();
    int count = 0;
    for (std::size_t i = 0; i < a.PixelCount(); ++i)
        count += (a.Bits()[i] & 0xFFFFFF) != (b.Bits()[i] & 0xFFFFFF);
    return count;
}

} // namespace

TEST(AboutFrame, WaterIsDisturbedOnlyMoreThanOnePixelInsideTheLogo)
{
    struct Case {
        int X, Y;
        bool Inside;
    };
    // A logo of 10 x 8: x from 2 to 7, y from 2 to 5.
    const Case cases[] = {{2, 2, true}, {7, 5, true}, {1, 4, false}, {8, 4, false},
                          {4, 1, false}, {4, 6, false}, {0, 0, false}, {-3, 4, false}};
    for (const Case& c : cases)
        EXPECT_EQ(DisturbsLogoWater(c.X, c.Y, 10, 8), c.Inside) << c.X << "," << c.Y;
}

TEST(AboutFrame, LogoRipplesOnlyWhileAnimating)
{
    TfraAbout frame;
    frame.SetLogo(NoctevaLogoPicture());
    ASSERT_FALSE(frame.Logo().Empty());
    EXPECT_EQ(frame.pbLogo->size(), QSize(frame.Logo().Width(), frame.Logo().Height()));
    EXPECT_EQ(frame.tmrAnim->interval(), 30);
    EXPECT_FALSE(frame.Animating());

    // Without the timer the paint box keeps its last frame, however much the
    // water is stirred.
    frame.pbLogoClick();
    EXPECT_EQ(DisturbedPixels(frame.Logo()), 0);

    frame.SetAnimating(true);
    EXPECT_TRUE(frame.tmrAnim->isActive());
    // The water refracts through the surface the step before computed.
    frame.tmrAnimTimer();
    frame.tmrAnimTimer();
    EXPECT_GT(DisturbedPixels(frame.Logo()), 0);
    frame.SetAnimating(false);
    EXPECT_FALSE(frame.tmrAnim->isActive());
}

TEST(AboutFrame, ClickMakesAStrongerWaveThanMovingTheMouse)
{
    TfraAbout clicked;
    TfraAbout moved;
    for (TfraAbout* frame : {&clicked, &moved}) {
        frame->SetLogo(NoctevaLogoPicture());
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }
    const QPoint middle(clicked.pbLogo->width() / 2, clicked.pbLogo->height() / 2);
    QTest::mouseClick(clicked.pbLogo, Qt::LeftButton, {}, middle);
    // Through the window, as the platform delivers a move of the pointer.
    QTest::mouseMove(moved.windowHandle(), moved.pbLogo->mapTo(&moved, middle));
    const auto clickEnergy = clicked.Logo().SurfaceEnergy();
    const auto moveEnergy = moved.Logo().SurfaceEnergy();
    EXPECT_GT(moveEnergy, 0);
    EXPECT_GT(clickEnergy, 10 * moveEnergy);

    for (int step = 0; step < 6; ++step) {
        clicked.tmrAnimTimer();
        moved.tmrAnimTimer();
    }
    EXPECT_GT(DisturbedPixels(moved.Logo()), 0);
    EXPECT_GT(DisturbedPixels(clicked.Logo()), 4 * DisturbedPixels(moved.Logo()));
}

TEST(AboutFrame, PlayerFrameShowsVersionInfoTextAndLinksOfItsOwn)
{
    TfraAboutNoctevantSaver frame;
    frame.SetProductName("Nocteva");
    EXPECT_EQ(frame.pnlProgramAndVersion->text().toStdString(), "Nocteva - Version " + ProgramVersion());
    EXPECT_NE(ProgramVersion(), "0.0.0"); // the build's version reached the program
    const QString info = frame.txtInfo->toPlainText();
    EXPECT_TRUE(info.startsWith("This screensaver was made with Nocteva.")) << info.toStdString();
    EXPECT_TRUE(info.contains("- Qt 6:")); // the component list is filled in
    EXPECT_FALSE(info.contains("%s"));
    EXPECT_FALSE(info.contains('\r'));
    EXPECT_FALSE(frame.Logo().Empty());
    for (THotLink* link : {frame.lnkHomepage, frame.lnkSupport}) {
        EXPECT_EQ(link->Url().scheme(), "https");
        EXPECT_EQ(link->Url().host(), "nocteva.example");
        EXPECT_FALSE(link->text().isEmpty());
    }
}
