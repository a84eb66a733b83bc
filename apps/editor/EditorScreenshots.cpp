// Pictures of the editor for the manual: the main window with a project and
// a selected sequence, the property grid and the visual editor of each kind
// of sequence, the transition and particle-wave choosers, and the preview
// playing the project, saved as PNG files into the folder named on the
// command line (or in NOCTEVA_SCREENSHOTS_DIR). MOVIE, when given, is a
// movie file for the movie sequence's pictures.
//
//   editor_screenshots FOLDER PROJECT.psc [MOVIE]

#include "apps/editor/EditorData.h"
#include "apps/editor/EditorForm.h"
#include "apps/editor/PreviewForm.h"
#include "apps/editor/choosers/TransitionChooser.h"
#include "apps/editor/choosers/WaveChooser.h"
#include "apps/editor/frames/TransitionFrames.h"
#include "apps/editor/icons/EditorImages.h"
#include "apps/editor/visual/SequenceEditorFrames.h"
#include "apps/shared/Screenshots.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Dialogs.h"
#include "core/playback/AnimationControl.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/TransitionSequences.h"
#include "core/translation/Dictionary.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

using namespace nocteva;

namespace {

bool Save(QWidget& window, const QDir& folder, const char* name)
{
    return SaveScreenshot(window, folder.filePath(QStringLiteral("%1.png").arg(QLatin1String(name))));
}

// Pictures a modal window while it runs: ACTION runs once it is shown, the
// picture is taken after SETTLE milliseconds, then the window is closed.
template <class W>
bool SaveModal(W& window, const QDir& folder, const char* name, int settle, const std::function<void()>& action,
               const std::function<void()>& execute)
{
    bool saved = false;
    QTimer::singleShot(100, &window, [&] {
        if (action)
            action();
        QTimer::singleShot(settle, &window, [&] {
            saved = Save(window, folder, name);
            window.reject();
        });
    });
    execute();
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The application title, which message boxes carry. Not as the display
    // name: the desktop would append that to every window's title.
    QApplication::setApplicationName(QStringLiteral("NoctevaEditor"));
    RegisterAllClasses();
    InitializeTranslation();
    const QString folderName = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("NOCTEVA_SCREENSHOTS_DIR");
    if (folderName.isEmpty() || argc < 3) {
        std::fprintf(stderr, "Usage: editor_screenshots FOLDER PROJECT.psc [MOVIE]\n");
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

    // The wave library lies beside the programs.
    const QString programs = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    if (QDir(programs + QStringLiteral("/System/PSSSWaves")).exists())
        SetProgramFolder(QDir(programs).canonicalPath().toStdString());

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
    // The visual editor of each kind that has one, at a zoom that shows
    // the whole canvas.
    while (data.ZoomFactor() > 0.55)
        data.Execute(TEditorAction::acZoomIn);
    kinds.clear();
    for (int i = 0; i < data.Project()->Sequences().Count(); ++i) {
        const std::string kind = data.Project()->Sequences().Items(i)->ClassName();
        if (kind == "TPauseSequence" || kind == "TPSSSWaveSequence" || !kinds.insert(kind).second)
            continue;
        data.SetCurrentSequenceIndex(i);
        SettleEvents(200);
        const std::string name = "visual-" + kind;
        ok &= Save(*window.fraSequenceEditorContainer, folder, name.c_str());
    }
    if (argc > 3) {
        const int index = data.Project()->AddMovieSequence(data.Project()->Sequences().Count() - 1, argv[3]);
        auto& movie = dynamic_cast<TMovieSequence&>(*data.Project()->Sequences().Items(index));
        movie.Left = 120;
        movie.Top = 90;
        data.SetCurrentSequenceIndex(index);
        SettleEvents(200);
        ok &= Save(*window.fraSequenceEditorContainer, folder, "visual-TMovieSequence");
        data.Project()->DeleteSequence(index);
    }
    while (data.ZoomFactor() < 1.0)
        data.Execute(TEditorAction::acZoomOut);
    data.SetCurrentSequenceIndex(0);
    SettleEvents(200);

    // The choosers: a tiling transition with its example pictures, and a
    // wave of the library playing in the preview.
    {
        TfrmTransitionSequence chooser(&window, TransitionPropertyFrames());
        chooser.resize(760, 520);
        std::unique_ptr<TTransitionSequence> transition = std::make_unique<TTileBlendSequence>();
        ok &= SaveModal(chooser, folder, "chooser-transition", 400, {},
                        [&] { chooser.Execute(data.Project(), transition); });
    }
    {
        TfrmPSSSWaveSequence chooser(&window);
        chooser.resize(760, 520);
        TPSSSWaveSequence wave;
        ok &= SaveModal(
            chooser, folder, "chooser-wave", 2000,
            [&] { chooser.SelectRow(std::min<int>(3, static_cast<int>(chooser.WaveFiles().size()) - 1)); },
            [&] { chooser.Execute(wave); });
    }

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
