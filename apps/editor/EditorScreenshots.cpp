// Pictures of the editor for the manual: the main window with a project and
// a selected sequence, and the preview playing it, saved as PNG files into
// the folder named on the command line (or in NOCTEVA_SCREENSHOTS_DIR).
//
//   editor_screenshots FOLDER PROJECT.psc

#include "apps/editor/EditorData.h"
#include "apps/editor/EditorForm.h"
#include "apps/editor/PreviewForm.h"
#include "apps/editor/icons/EditorImages.h"
#include "apps/shared/Screenshots.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Dialogs.h"
#include "core/playback/AnimationControl.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/Dictionary.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

using namespace nocteva;

namespace {

bool Save(QWidget& window, const QDir& folder, const char* name)
{
    return SaveScreenshot(window, folder.filePath(QStringLiteral("%1.png").arg(QLatin1String(name))));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("NoctevaEditor"));
    RegisterAllClasses();
    InitializeTranslation();
    const QString folderName = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("NOCTEVA_SCREENSHOTS_DIR");
    if (folderName.isEmpty() || argc < 3) {
        std::fprintf(stderr, "Usage: editor_screenshots FOLDER PROJECT.psc\n");
        return 2;
    }
    QDir folder(folderName);
    folder.mkpath(QStringLiteral("."));
    // No question may wait for an answer here.
    SetDialogPresenter({[](const std::string&, const std::string& text, unsigned) {
                            std::fprintf(stderr, "%s\n", text.c_str());
                            return idOK;
                        },
                        {}});

    bool ok = true;
    TfrmEditor window(EditorImage);
    TdatEditor data(window, TEditorDialogs{});
    window.SetDataModule(&data);
    data.OpenProjectFile(argv[2]);
    data.SetCurrentSequenceIndex(0);
    window.resize(1200, 800);
    window.show();
    SettleEvents(500);
    ok &= Save(window, folder, "editor-main-window");

    // The property grid of each kind of sequence the project has (the first
    // of each kind), for the manual's table of properties.
    std::set<std::string> kinds;
    for (int i = 0; i < data.Project()->Sequences().Count(); ++i) {
        const std::string kind = data.Project()->Sequences().Items(i)->ClassName();
        if (!kinds.insert(kind).second)
            continue;
        data.SetCurrentSequenceIndex(i);
        SettleEvents(200);
        QWidget* grid = window.findChild<QWidget*>(QStringLiteral("fraSeqPropertyEditorContainer"));
        if (!grid)
            continue;
        const std::string name = "grid-" + kind;
        ok &= Save(*grid, folder, name.c_str());
    }
    // The demo carries no movie: a movie sequence without its file shows
    // the movie's rows all the same.
    if (!kinds.count("TMovieSequence")) {
        const int index = data.Project()->InsertSequence(data.Project()->Sequences().Count() - 1,
                                                         std::make_unique<TMovieSequence>());
        data.Project()->Sequences().Items(index)->SetName("Movie");
        data.SetCurrentSequenceIndex(index);
        SettleEvents(200);
        if (QWidget* grid = window.findChild<QWidget*>(QStringLiteral("fraSeqPropertyEditorContainer")))
            ok &= Save(*grid, folder, "grid-TMovieSequence");
        data.Project()->DeleteSequence(index);
    }
    data.SetCurrentSequenceIndex(0);
    SettleEvents(200);

    editor::TfrmPreview preview(&window);
    preview.Animation->FillFromProject(*data.Project());
    preview.resize(800, 560);
    preview.show();
    preview.LayoutAnimation();
    preview.Animation->Start();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500) {
        preview.Animation->Tick();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ok &= Save(preview, folder, "editor-preview");
    preview.Animation->StopAll();
    return ok ? 0 : 1;
}
