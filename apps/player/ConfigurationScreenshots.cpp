// Pictures of the configuration dialog's pages for the manual: shows the
// dialog with a sample description and saves one PNG per page into the
// folder named on the command line.

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QElapsedTimer>

#include <cstdio>

#include "apps/player/AboutNoctevantSaverFrame.h"
#include "apps/player/ConfigurationForm.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/DateTime.h"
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
    info.ScreenSaverName = "Northern Lights";
    info.CreationDate = 45366.0; // 15 March 2024
    info.Resolution = TScreenResolution::sr1024x768;
    info.ProductName = kProductName;
    info.ProductVersion = ProgramVersion();
    info.CreatorLicense = "Free for private use.\r\n\r\nYou may pass this screensaver on unchanged. "
                          "The pictures remain the property of their photographer.";
    TPersonalInfo& creator = *info.CreatorInfo();
    creator.FirstName = "Mara";
    creator.LastName = "Lindqvist";
    creator.Street = "Harbour Road 12";
    creator.ZIP = "4021";
    creator.City = "Eastbrook";
    creator.Country = "Northland";
    creator.Phone = "+00 123 456 789";
    creator.EMail = "mara@nocteva.example";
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
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 100)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QString file = folder.filePath(
            QStringLiteral("configuration-%1-%2.png").arg(page + 1).arg(QLatin1String(names[page])));
        if (!dialog.grab().save(file)) {
            std::fprintf(stderr, "player_config_screenshots: cannot write %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
