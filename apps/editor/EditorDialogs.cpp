/*
 * Builds the real TEditorDialogs for the main window by filling each function slot with a lambda
 * that opens the matching form or Qt dialog. Open dialogs use Qt's static file chooser. Save
 * dialogs use a configured QFileDialog that starts at the suggested name and adds
 * DefaultExtension. Pictures get a non-native dialog with a live preview. Every filter comes from
 * FilterOf, which turns the dictionary's filter texts into Qt filter strings. Long operations get
 * a TProgressDialogSink, which maps the bytes moved onto a fixed scale and passes a cancel back to
 * the caller through the return value of Advance.
 */
#include "apps/editor/EditorDialogs.h"

#include "apps/editor/EditorForm.h"
#include "apps/editor/PreviewForm.h"
#include "apps/editor/choosers/WaveChooser.h"
#include "apps/editor/dialogs/AboutForm.h"
#include "apps/editor/dialogs/FileFilters.h"
#include "apps/editor/dialogs/PersonalInfoForm.h"
#include "apps/editor/dialogs/ScreenSaverOptionsForm.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Progress.h"
#include "core/translation/MessageRoutines.h"

#include <QDesktopServices>
#include <algorithm>
#include <memory>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QProgressDialog>
#include <QUrl>

namespace nocteva {

namespace {

// A progress dialog over the main window: it appears when the work takes
// longer than half a second and keeps the window from input meanwhile.
class TProgressDialogSink : public TProgressSink {
public:
    // The dialog counts on a fixed 0..kSteps scale rather than in bytes, so a total too large for
    // an int still fits. The caption and the cancel button's text are looked up from the
    // dictionary keys.
    TProgressDialogSink(QWidget* parent, const std::string& captionKey, std::int64_t total, bool reading)
        : FDialog(QString::fromStdString(TranslateText(captionKey)), QString::fromStdString(TranslateText("capCancel")),
                  0, kSteps, parent),
          FTotal(total), FReading(reading)
    {
        FDialog.setWindowTitle(QString::fromStdString(ApplicationTitle()));
        FDialog.setWindowModality(Qt::WindowModal);
        FDialog.setMinimumDuration(500);
        // Without auto reset, the dialog does not reset and hide itself when its value reaches the
        // maximum.
        FDialog.setAutoReset(false);
        FDialog.setValue(0);
        // The timer starts at creation, so an Advance within the first 30 ms only polls for a
        // cancel.
        FSinceUpdate.start();
    }

    // The caller takes false, meaning the user pressed cancel, as the request to stop. READ or
    // WRITTEN is used according to the direction given at creation.
    bool Advance(std::int64_t read, std::int64_t written) override
    {
        // Every 30 ms at most: the dialog and the events cost time too.
        if (FSinceUpdate.elapsed() < 30)
            return !FDialog.wasCanceled();
        FSinceUpdate.restart();
        // Example: with a total of 2000000 and 500000 bytes done, the value is 500000 * 1000 /
        // 2000000 = 250. A count past the total is capped at 999, and a total of zero or less
        // keeps the bar at 0.
        const std::int64_t done = FReading ? read : written;
        // A guess of the total never shows as finished before the end.
        const int value = FTotal > 0 ? static_cast<int>(std::min<std::int64_t>(done * kSteps / FTotal, kSteps - 1)) : 0;
        FDialog.setValue(value); // lets the dialog's events through
        return !FDialog.wasCanceled();
    }

private:
    // The dialog's scale, so each step is a thousandth of the total.
    static constexpr int kSteps = 1000;
    QProgressDialog FDialog;
    std::int64_t FTotal;
    bool FReading;
    QElapsedTimer FSinceUpdate;
};

// Turns a dialog kind into a Qt filter string built from the dictionary's text. Opening and saving
// projects share one filter.
QString FilterOf(TEditorFileDialog dialog)
{
    switch (dialog) {
    case TEditorFileDialog::OpenProject:
    case TEditorFileDialog::SaveProject:
        return DialogFilterToQt(TranslateText("dlgFileFilterScreensaverProjects"));
    case TEditorFileDialog::SaveScreenSaver:
        return DialogFilterToQt(TranslateText("dlgFileFilterScreensavers"));
    case TEditorFileDialog::SaveInstaller: {
        // A setup program has no extension here: any file name.
        QString description = QString::fromStdString(TranslateText("dlgFileFilterApplications")).section('|', 0, 0);
        return description + QStringLiteral(" (*)");
    }
    case TEditorFileDialog::OpenMovie:
        return DialogFilterToQt(TranslateText("dlgFileFilterMovies"));
    case TEditorFileDialog::OpenPicture: {
        // The formats this system decodes come first; the list of the
        // dictionary follows.
        QStringList patterns;
        // Each format reported by Qt's image reader becomes a *.format pattern in one leading
        // entry. The dictionary's entries follow after ';;'.
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        return QStringLiteral("%1 (%2);;").arg(QObject::tr("Pictures"), patterns.join(QLatin1Char(' '))) +
               DialogFilterToQt(TranslateText("dlgFileFilterGraphics"));
    }
    }
    // Reached only for a value outside the enumeration, in which case the dialog has no filter.
    return {};
}

// Save kinds get a configured save chooser with a suggested name and a default suffix; all other
// kinds get a plain open chooser.
bool IsSaveDialog(TEditorFileDialog dialog)
{
    return dialog == TEditorFileDialog::SaveProject || dialog == TEditorFileDialog::SaveScreenSaver ||
           dialog == TEditorFileDialog::SaveInstaller;
}

// The picture dialog shows the chosen picture beside the list.
std::string ChoosePicture(QWidget* parent)
{
    // A native dialog would have no widget layout, and the preview label is inserted into that
    // layout.
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(FilterOf(TEditorFileDialog::OpenPicture));
    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("imgPreview"));
    preview->setFixedSize(200, 160);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    // The preview takes a new column to the right of the grid and spans every row but the last.
    // Without a grid layout, the dialog simply shows no preview.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    // For each highlighted entry, the picture is decoded scaled down to fit the label, keeping its
    // aspect ratio and the orientation stored in the file. A file that cannot be decoded clears
    // the label.
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(size.scaled(preview->size(), Qt::KeepAspectRatio));
        const QImage image = reader.read();
        preview->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    });
    // Cancelling, or accepting with nothing selected, yields the empty string that callers read as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

// Only the save kinds use this value in this file, through setDefaultSuffix. The installer kind
// gets none, so a typed name is kept as it is.
std::string DefaultExtension(TEditorFileDialog dialog)
{
    switch (dialog) {
    case TEditorFileDialog::OpenProject:
    case TEditorFileDialog::SaveProject:
        return "psc";
    case TEditorFileDialog::SaveScreenSaver:
        return "scr";
    case TEditorFileDialog::OpenMovie:
        return "avi";
    default:
        return {};
    }
}

// Every lambda except OpenDocument captures WINDOW by reference, so the returned set must not be
// used after the window is gone. Each modal form lives on the stack and is destroyed when its call
// returns.
TEditorDialogs DefaultEditorDialogs(TfrmEditor& window)
{
    TEditorDialogs dialogs;
    dialogs.ChooseFile = [&window](TEditorFileDialog dialog, const std::string& suggested) -> std::string {
        // Pictures use their own dialog so the preview can be shown. SUGGESTED is ignored here and
        // for every open dialog.
        if (dialog == TEditorFileDialog::OpenPicture)
            return ChoosePicture(&window);
        const QString filter = FilterOf(dialog);
        if (!IsSaveDialog(dialog))
            return QFileDialog::getOpenFileName(&window, {}, {}, filter).toStdString();
        QFileDialog saver(&window, {}, {}, filter);
        saver.setAcceptMode(QFileDialog::AcceptSave);
        saver.setFileMode(QFileDialog::AnyFile);
        saver.setDefaultSuffix(QString::fromStdString(DefaultExtension(dialog)));
        saver.selectFile(QString::fromStdString(suggested));
        if (saver.exec() != QDialog::Accepted || saver.selectedFiles().isEmpty())
            return {};
        return saver.selectedFiles().first().toStdString();
    };
    dialogs.ChooseWave = [&window](TSequence& sequence) {
        TfrmPSSSWaveSequence chooser(&window);
        return chooser.Execute(sequence);
    };
    dialogs.Preview = [&window](TScreenSaverProject& project, int sequenceIndex) {
        editor::TfrmPreview preview(&window);
        // A non-negative index plays that one sequence; any negative index plays the whole
        // project.
        if (sequenceIndex >= 0)
            preview.PlaySequence(project, sequenceIndex);
        else
            preview.PlayProject(project);
    };
    dialogs.EditPersonalInfo = [&window](TPersonalInfo& info) {
        TfrmPersonalInfo dialog(&window);
        return dialog.Execute(info);
    };
    dialogs.EditScreenSaverOptions = [&window](TScreenSaverProject& project, bool showCancel) {
        TfrmScreenSaverOptions dialog(&window);
        return dialog.Execute(project, showCancel);
    };
    dialogs.ShowAbout = [&window] {
        TfrmAbout about(&window);
        about.exec();
    };
    dialogs.OpenDocument = [](const std::string& fileName) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(fileName)));
    };
    dialogs.AfterInstall = [&window] { window.showMinimized(); };
    dialogs.CloseMainWindow = [&window] { window.close(); };
    // Each call makes a new sink. Destroying it destroys its dialog, so the dialog lasts only as
    // long as the caller holds the pointer.
    dialogs.Progress = [&window](const std::string& captionKey, std::int64_t total,
                                 bool reading) -> std::unique_ptr<TProgressSink> {
        return std::make_unique<TProgressDialogSink>(&window, captionKey, total, reading);
    };
    return dialogs;
}

} // namespace nocteva
