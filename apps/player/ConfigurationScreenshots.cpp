// Pictures of the configuration dialog's pages for the manual: shows the
// dialog with a sample description and saves one PNG per page into the
// folder named on the command line.

#include <QApplication>
#include <QDir>
#include <QTabWidget>

#include <cstdio>

#include "apps/player/AboutNoctevantSaverFrame.h"
#include "apps/player/ConfigurationForm.h"
#include "apps/shared/Screenshots.h"
#include "core/model/ScreenSaverModel.h"
#include "core/translation/Dictionary.h"

using namespace nocteva;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: player_config_screenshots FOLDER\n");
        return 2;
    }
    InitializeTranslation();
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "player_config_screenshots: cannot make %s\n", argv[1]);
        return 1;
    }

    TScreenSaverInfo info;
    FillSampleDescription(info);
    info.UserProperties().InterpolateToFullscreen = true;

    TfrmConfiguration dialog(info);
    dialog.show();
    const char* names[] = {"about-screensaver", "producer", "about-nocteva"};
    for (int page = 0; page < dialog.pgConfiguration->count(); ++page) {
        dialog.pgConfiguration->setCurrentIndex(page);
        if (dialog.pgConfiguration->currentWidget() == dialog.tshAboutNoctevant) {
            // A few steps of the water after a click, as a user sees it.
            dialog.fraAboutNoctevantSaver->pbLogoClick();
            for (int step = 0; step < 12; ++step)
                dialog.fraAboutNoctevantSaver->tmrAnimTimer();
        }
        SettleEvents(100);
        if (!SaveScreenshot(dialog, folder.filePath(QStringLiteral("configuration-%1-%2.png")
                                                         .arg(page + 1)
                                                         .arg(QLatin1String(names[page])))))
            return 1;
    }
    return 0;
}
