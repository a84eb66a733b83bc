// NoctevantEditor: the authoring program. One main window with the data
// module behind it; a project path on the command line is opened at start.

#include "apps/editor/EditorData.h"
#include "apps/editor/EditorDialogs.h"
#include "apps/editor/EditorForm.h"
#include "apps/editor/icons/EditorImages.h"
#include "core/graphics/Processor.h"
#include "core/playback/PlaybackClasses.h"
#include "core/translation/Dictionary.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include <string>

int main(int argc, char** argv)
{
    using namespace nocteva;
    // Single precision, rounding toward zero, for every computation of the
    // run (zoom, coordinates, flight paths), as the player calculates.
    TFloatingPointUnit::ResetFPU();
    TFloatingPointUnit::SetPrecision(0);
    TFloatingPointUnit::SetRounding(3);
    RegisterAllClasses();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("NoctevantEditor"));
    QApplication::setApplicationDisplayName(QStringLiteral("NoctevaEditor"));
    InitializeTranslation();

    QApplication::setWindowIcon(ProductIcon());
    TfrmEditor window(EditorImage);
    TEditorDialogs dialogs = DefaultEditorDialogs(window);
    TdatEditor data(window, dialogs);
    window.SetDataModule(&data);
    const QStringList arguments = QApplication::arguments();
    data.Start(arguments.size() > 1 ? arguments[1].toStdString() : std::string());
    window.showMaximized();
    return application.exec();
}
