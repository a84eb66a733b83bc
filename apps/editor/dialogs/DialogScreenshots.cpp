// Pictures of the editor's dialogs for the manual: shows each dialog with
// sample content and saves it as a PNG into the folder named on the command
// line (or in NOCTEVA_SCREENSHOTS_DIR). NOCTEVA_LANGUAGE=Deutsch shows the
// German texts.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "apps/editor/dialogs/AboutForm.h"
#include "apps/editor/dialogs/EditMusicSoundForm.h"
#include "apps/editor/dialogs/EditTextForm.h"
#include "apps/editor/dialogs/EditWebLinkForm.h"
#include "apps/editor/dialogs/PersonalInfoForm.h"
#include "apps/editor/dialogs/ScreenSaverOptionsForm.h"
#include "apps/shared/ObjectPropertiesFrame.h"
#include "apps/shared/Screenshots.h"
#include "apps/shared/ScreenSaverInfoFrame.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/Dictionary.h"
#include "core/translation/GUITranslator.h"

using namespace nocteva;

namespace {

// Shows DIALOG, lets pending events run, runs BEFOREGRAB if given, lets its effects settle, saves
// the picture as "dialog-NAME.png" in FOLDER and hides the dialog again. The result is whether the
// picture was saved.
bool Save(QWidget& dialog, const QDir& folder, const char* name, const std::function<void()>& beforeGrab = {})
{
    dialog.show();
    SettleEvents(100);
    if (beforeGrab)
        beforeGrab();
    SettleEvents(50);
    const bool saved =
        SaveScreenshot(dialog, folder.filePath(QStringLiteral("dialog-%1.png").arg(QLatin1String(name))));
    dialog.hide();
    return saved;
}

// Half a second of silence as a wave file, for the music dialog to open.
bool WriteSilence(const QString& fileName)
{
    // 8000 samples a second for half a second gives 4000 samples; at 2 bytes each the data is 8000
    // bytes.
    const quint32 rate = 8000, samples = rate / 2, dataSize = samples * 2;
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(static_cast<char>((v >> (8 * i)) & 0xFF)); };
    const auto u16 = [&wav](quint16 v) { wav.append(static_cast<char>(v & 0xFF)); wav.append(static_cast<char>(v >> 8)); };
    wav.append("RIFF");
    // The RIFF size counts everything after this field: 4 bytes "WAVE", 24 bytes of fmt chunk and
    // 8 bytes of data header, plus the data, here 36 + 8000 = 8036.
    u32(36 + dataSize);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    // Bytes per second: rate times 2 bytes per mono 16-bit sample.
    u32(rate * 2);
    // Bytes per sample frame, then bits per sample.
    u16(2);
    u16(16);
    wav.append("data");
    u32(dataSize);
    wav.append(QByteArray(static_cast<qsizetype>(dataSize), '\0'));
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A single argument wins over the environment variable; more than one argument is a usage
    // error.
    const char* folderName = argc == 2 ? argv[1] : std::getenv("NOCTEVA_SCREENSHOTS_DIR");
    if (argc > 2 || folderName == nullptr || *folderName == '\0') {
        std::fprintf(stderr, "usage: editor_dialogs_screenshots FOLDER (or NOCTEVA_SCREENSHOTS_DIR=FOLDER)\n");
        return 2;
    }
    InitializeTranslation();
    if (const char* language = std::getenv("NOCTEVA_LANGUAGE"); language != nullptr && *language != '\0')
        SetGlobalLanguage(language);
    const QDir folder(QString::fromLocal8Bit(folderName));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "editor_dialogs_screenshots: cannot make %s\n", folderName);
        return 1;
    }

    TPersonalInfo author;
    FillSampleAuthor(author);
    // Each dialog is tried even after an earlier one failed; the exit code is 1 if any picture was
    // not saved.
    bool ok = true;
    {
        // Each dialog lives in its own block, so it is destroyed before the next one is shown.
        TfrmPersonalInfo dialog;
        dialog.fraPersonalInfo->SetObject(&author);
        ok &= Save(dialog, folder, "personal-info");
    }

    TScreenSaverProject project;
    TScreenSaverInfo& info = project.ScreenSaverInfo();
    FillSampleDescription(info);
    {
        TfrmScreenSaverOptions dialog;
        dialog.fraScreenSaverInfo->SetObject(&info);
        ok &= Save(dialog, folder, "screensaver-options");
    }

    {
        TfrmEditMusicSound dialog;
        const QString wav = QDir(QDir::tempPath()).filePath(QStringLiteral("Evening Chimes.wav"));
        TPauseSequence sequence;
        // Display on a fresh sequence starts from a channel without media; the silent file is then
        // chosen as an author would choose it.
        dialog.Display(sequence, TfrmEditMusicSound::MusicChannel);
        // Without the file the dialog is still pictured, only without a chosen sound.
        if (WriteSilence(wav))
            dialog.OpenSoundFile(wav.toStdString());
        dialog.optPlayLoop->setChecked(true);
        ok &= Save(dialog, folder, "music-sound");
        // The temporary file is removed only after the picture is taken.
        QFile::remove(wav);
    }

    {
        TfrmEditWebLink dialog;
        dialog.txtWebTitle->setText(QStringLiteral("The photographer's gallery"));
        dialog.txtWebAddress->setText(QStringLiteral("www.nocteva.example/gallery"));
        ok &= Save(dialog, folder, "web-link");
    }

    {
        TfrmEditText dialog;
        dialog.txtText->setPlainText(QStringLiteral("Northern Lights\n\nPictures taken on the coast\nin the winter of 2023.\n\nEnjoy the night sky!"));
        ok &= Save(dialog, folder, "text");
    }

    {
        TfrmAbout dialog;
        // A few steps of the water after a click, as a user sees it.
        ok &= Save(dialog, folder, "about", [&dialog] {
            // A click on the logo followed by twelve timer steps.
            dialog.fraAboutNoctevant->pbLogoClick();
            for (int step = 0; step < 12; ++step)
                dialog.fraAboutNoctevant->tmrAnimTimer();
        });
    }
    return ok ? 0 : 1;
}
