// NoctevantEditor: the authoring program. One main window with the data
// module behind it; a project path on the command line is opened at start.
//
//   NoctevantEditor --check-open PROJECT.psc
//
// opens the project as at start, shows the window and ends at once, asking
// nothing (messages go to stderr): exit status 0 when the project was opened,
// 1 when not. For checking an installed editor from a script.

#include "apps/editor/EditorData.h"
#include "apps/editor/EditorDialogs.h"
#include "apps/editor/EditorForm.h"
#include "apps/editor/icons/EditorImages.h"
#include "core/graphics/Processor.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Dialogs.h"
#include "core/platform/WorkingFiles.h"
#include "core/playback/MediaPlayers.h"
#include "core/playback/PlaybackClasses.h"
#include "core/translation/Dictionary.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <string>

namespace {

int CheckOpen(const std::string& fileName)
{
    using namespace nocteva;
    bool failed = false;
    SetDialogPresenter({[&failed](const std::string&, const std::string& text, unsigned flags) {
                            std::fprintf(stderr, "%s\n", text.c_str());
                            if ((flags & mbIconMask) == mbIconError)
                                failed = true;
                            return idOK;
                        },
                        [](const std::string&, const std::string&, std::string&) { return false; }});
    TfrmEditor window(EditorImage);
    TdatEditor data(window, TEditorDialogs{});
    window.SetDataModule(&data);
    data.Start(fileName);
    window.show();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
    if (failed || !data.Project()) {
        std::fprintf(stderr, "NoctevantEditor: %s was not opened\n", fileName.c_str());
        return 1;
    }
    std::printf("%s: %d sequences\n", fileName.c_str(), data.Project()->Sequences().Count());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace nocteva;
    // Single precision, rounding toward zero, for every computation of the
    // run (zoom, coordinates, flight paths), as the player calculates.
    TFloatingPointUnit::ResetFPU();
    TFloatingPointUnit::SetPrecision(0);
    TFloatingPointUnit::SetRounding(3);
    RegisterAllClasses();
    // What killed programs left behind goes when any of them starts.
    SweepWorkingFolders();

    PrepareMediaBackEnd();
    QApplication application(argc, argv);
    // The application title, which message boxes carry. Not as the display
    // name: the desktop would append that to every window's title.
    QApplication::setApplicationName(QStringLiteral("NoctevaEditor"));
    InitializeTranslation();

    QApplication::setWindowIcon(ProductIcon());
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--check-open"))
        return CheckOpen(arguments[2].toStdString());

    TfrmEditor window(EditorImage);
    TEditorDialogs dialogs = DefaultEditorDialogs(window);
    TdatEditor data(window, dialogs);
    window.SetDataModule(&data);
    data.Start(arguments.size() > 1 ? arguments[1].toStdString() : std::string());
    window.showMaximized();
    return application.exec();
}
