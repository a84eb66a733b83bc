/*
 * Installs the screensaver carried by the setup program. A frameless title page paints a gradient
 * and shows the screensaver's name, creator line and product line. After the page is first shown,
 * a short timer runs the steps one modal dialog at a time until FStep reaches isEnd: welcome, the
 * licence pages, installation and finished. The step dialogs share one base with a title, a
 * read-only description and Prev/Next/Cancel buttons, and each button only records a TStepResult
 * that RunSteps reads. Installing happens when the installation step returns Next; a failure
 * leaves the page up for Escape to close.
 */
#include "apps/installer/InstallerForms.h"

#include "apps/shared/AboutFrame.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/SetupInstall.h"
#include "core/platform/Dialogs.h"
#include "core/translation/FormTables.h"
#include "core/translation/GUITranslator.h"
#include "core/translation/MessageRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

namespace nocteva {

namespace {

// The maker shown beside the product's logo on the title page.
const char* const kMakerName = "Karvelo";
// The title page's gradient starts in this colour (red 0, green 102,
// blue 153) at the top and fades to black.
const QColor kGradientStart(0, 102, 153);

// Turns each CR LF pair into a single LF, so "a\r\nb" shows as two lines with one break between
// them.
QString DisplayText(const std::string& text)
{
    QString result = QString::fromStdString(text);
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return result;
}

// The abbreviated month names of the user's locale, without the dot some
// locales end them with (the date puts its own dots around the month).
TMonthNames LocaleMonthNames()
{
    // Qt counts months 1 to 12, so month 1 goes to index 0 and month 12 to index 11; "Jan." would
    // be stored as "Jan".
    TMonthNames names;
    const QLocale locale;
    for (int month = 1; month <= 12; ++month) {
        QString name = locale.monthName(month, QLocale::ShortFormat);
        if (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        names[static_cast<std::size_t>(month - 1)] = name.toStdString();
    }
    return names;
}

// The size is set in pixels, not points. Plain text keeps a name containing '<' from being read as
// rich text.
QLabel* MakeTitleLabel(QWidget* parent, const char* name, int pixelSize)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// ---- step windows

TfrmBaseInstallStep::TfrmBaseInstallStep(QWidget* parent, std::string_view className)
    : TfrmScreenSaverBase(parent, "TfrmBaseInstallStep")
{
    // Merges the derived form's table before translating. Each derived constructor calls Translate
    // again once its own widgets exist, because this call runs before they are created.
    MergeFormTranslationTable(*gtFormTranslator, className);
    // A title but no border icons: the buttons are the only way on.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The steps are fixed at 500 by 320 and cannot be resized.
    setFixedSize(500, 320);

    FLayout = new QVBoxLayout(this);
    pnlTitle = new QLabel(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    QFont bold = pnlTitle->font();
    bold.setBold(true);
    // The title font is 15% larger than the default and bold.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    pnlTitle->setFont(bold);
    pnlTitle->setTextFormat(Qt::PlainText);
    pnlTitle->setContentsMargins(4, 6, 4, 6);
    FLayout->addWidget(pnlTitle);

    txtDescription = new QPlainTextEdit(this);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setReadOnly(true);
    txtDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDescription->setTabChangesFocus(true);
    // Stretch factor 1 gives the description all spare height, so widgets added below it keep
    // their natural size.
    FLayout->addWidget(txtDescription, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdPrev = new QPushButton(this);
    cmdPrev->setObjectName(QStringLiteral("cmdPrev"));
    cmdNext = new QPushButton(this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    // As the default button, Next is pressed by Enter unless the focused widget takes the key
    // first (see TfrmInstallSaver).
    cmdNext->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdPrev);
    buttons->addWidget(cmdNext);
    buttons->addSpacing(12);
    buttons->addWidget(cmdCancel);
    FLayout->addLayout(buttons);

    connect(cmdPrev, &QPushButton::clicked, this, [this] { cmdPrevClick(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNextClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    gtFormTranslator->Translate();
}

void TfrmBaseInstallStep::AddBottomWidget(QWidget* widget)
{
    // Inserts above the last item, the button row. With the title, the description and the
    // buttons, count is 3, so the widget goes in at index 2.
    FLayout->insertWidget(FLayout->count() - 1, widget);
    // Tab goes through the window from top to bottom.
    QWidget::setTabOrder(txtDescription, widget);
    QWidget::setTabOrder(widget, cmdPrev);
}

void TfrmBaseInstallStep::SetTitle(const std::string& text)
{
    pnlTitle->setText(DisplayText(text));
}

void TfrmBaseInstallStep::SetDescription(const std::string& text)
{
    txtDescription->setPlainText(DisplayText(text));
}

TStepResult TfrmBaseInstallStep::Execute()
{
    // Cancel is preset, so a dialog that ends without a button press yields Cancel.
    StepResult = TStepResult::Cancel;
    exec();
    return StepResult;
}

QWidget* TfrmBaseInstallStep::FirstFocus() const
{
    return cmdNext;
}

void TfrmBaseInstallStep::showEvent(QShowEvent* event)
{
    TfrmScreenSaverBase::showEvent(event);
    // A disabled widget is skipped and focus stays where Qt puts it.
    if (QWidget* first = FirstFocus(); first && first->isEnabled())
        first->setFocus(Qt::OtherFocusReason);
}

void TfrmBaseInstallStep::reject()
{
    // Escape and the close request come here. With Cancel hidden nothing happens, so a page
    // without Cancel cannot be left this way.
    if (cmdCancel->isVisible())
        cmdCancelClick();
}

void TfrmBaseInstallStep::cmdPrevClick()
{
    StepResult = TStepResult::Back;
    // Back and Next both end the dialog as Accepted; only StepResult tells them apart.
    done(QDialog::Accepted);
}

void TfrmBaseInstallStep::cmdNextClick()
{
    StepResult = TStepResult::Next;
    done(QDialog::Accepted);
}

void TfrmBaseInstallStep::cmdCancelClick()
{
    // The second button (No) is the default, so Enter in the question does not abort. Any answer
    // but Yes keeps the dialog open.
    if (MessageBoxText("msgTitleAttention", "msgReallyAbortScreensaverSetup", mbYesNo | mbIconQuestion | mbDefButton2) !=
        idYes)
        return;
    StepResult = TStepResult::Cancel;
    done(QDialog::Rejected);
}

TfrmWelcome::TfrmWelcome(QWidget* parent) : TfrmBaseInstallStep(parent, "TfrmWelcome")
{
    setObjectName(QStringLiteral("frmWelcome"));
    // The first step has nothing to go back to.
    cmdPrev->hide();
}

TfrmLicense::TfrmLicense(QWidget* parent) : TfrmBaseInstallStep(parent, "TfrmLicense")
{
    setObjectName(QStringLiteral("frmLicense"));
    chkAgree = new QCheckBox(this);
    chkAgree->setObjectName(QStringLiteral("chkAgree"));
    AddBottomWidget(chkAgree);
    // Next stays disabled until the box is ticked; the toggled connection keeps the two in step
    // both ways.
    cmdNext->setEnabled(false);
    connect(chkAgree, &QCheckBox::toggled, this, [this](bool checked) { cmdNext->setEnabled(checked); });
    // Translates again so that the checkbox added above gets its text.
    gtFormTranslator->Translate();
}

QWidget* TfrmLicense::FirstFocus() const
{
    return chkAgree;
}

void TfrmLicense::showEvent(QShowEvent* event)
{
    // Every licence is agreed to on its own, also when the user comes back.
    chkAgree->setChecked(false);
    // Disabled explicitly as well, because setChecked(false) emits no toggled signal when the box
    // is already clear.
    cmdNext->setEnabled(false);
    TfrmBaseInstallStep::showEvent(event);
}

TfrmInstallSaver::TfrmInstallSaver(QWidget* parent) : TfrmBaseInstallStep(parent, "TfrmInstallSaver")
{
    setObjectName(QStringLiteral("frmInstallSaver"));
    chkMakeActiveScreenSaver = new QCheckBox(this);
    chkMakeActiveScreenSaver->setObjectName(QStringLiteral("chkMakeActiveScreenSaver"));
    chkMakeActiveScreenSaver->setChecked(true);
    AddBottomWidget(chkMakeActiveScreenSaver);
    gtFormTranslator->Translate();
}

QWidget* TfrmInstallSaver::FirstFocus() const
{
    return chkMakeActiveScreenSaver;
}

void TfrmInstallSaver::keyPressEvent(QKeyEvent* event)
{
    // Enter on the box is meant for the box, not for "Next >>" (the dialog's
    // default button), which would install at once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == chkMakeActiveScreenSaver) {
        // Accepting the event keeps it from the base handler, which would press the default
        // button.
        event->accept();
        return;
    }
    TfrmBaseInstallStep::keyPressEvent(event);
}

TfrmInstallationFinished::TfrmInstallationFinished(QWidget* parent)
    : TfrmBaseInstallStep(parent, "TfrmInstallationFinished")
{
    setObjectName(QStringLiteral("frmInstallationFinished"));
    lblFinished = new QLabel(this);
    lblFinished->setObjectName(QStringLiteral("lblFinished"));
    AddBottomWidget(lblFinished);
    cmdPrev->hide();
    cmdCancel->hide();
    gtFormTranslator->Translate();
}

void TfrmInstallationFinished::reject()
{
    // Closing the last page counts as Next, which ends the steps.
    cmdNext->click();
}

// ---- title page

TfrmInstaller::TfrmInstaller(const std::string& programFile)
{
    setObjectName(QStringLiteral("frmInstaller"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAutoFillBackground(false);
    // paintEvent fills the whole rectangle, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("Ostrelle"));

    lblScreenSaverName = MakeTitleLabel(this, "lblScreenSaverName", 24);
    lblCreatedBy = MakeTitleLabel(this, "lblCreatedBy", 16);
    lblProductName = MakeTitleLabel(this, "lblProductName", 16);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(6);
    labels->addWidget(lblScreenSaverName);
    labels->addSpacing(6);
    labels->addWidget(lblCreatedBy);
    labels->addWidget(lblProductName);

    // The maker's logo and name at the bottom left.
    pnlLogo = new QWidget(this);
    pnlLogo->setObjectName(QStringLiteral("pnlLogo"));
    auto* imgLogo = new QLabel(pnlLogo);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    const QImage logo = NoctevaLogoImage();
    if (!logo.isNull())
        imgLogo->setPixmap(QPixmap::fromImage(logo.scaledToWidth(240, Qt::SmoothTransformation)));
    QLabel* lblMaker = MakeTitleLabel(pnlLogo, "lblMaker", 14);
    lblMaker->setText(QLatin1String(kMakerName));
    auto* logoLayout = new QVBoxLayout(pnlLogo);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->addWidget(imgLogo);
    logoLayout->addWidget(lblMaker);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 40, 48, 32);
    layout->addLayout(labels);
    layout->addStretch(1);
    layout->addWidget(pnlLogo, 0, Qt::AlignLeft | Qt::AlignBottom);

    // The step dialogs are children of the title page, so they are deleted with it.
    frmWelcome = new TfrmWelcome(this);
    frmLicense = new TfrmLicense(this);
    frmInstallSaver = new TfrmInstallSaver(this);
    frmInstallationFinished = new TfrmInstallationFinished(this);

    tmrStart = new QTimer(this);
    tmrStart->setSingleShot(true);
    // showEvent starts this single shot, so the modal loop in RunSteps runs after the page is
    // shown, not inside the show event.
    tmrStart->setInterval(30);
    connect(tmrStart, &QTimer::timeout, this, [this] { RunSteps(); });

    // Only the file name is kept; StepDescription receives it for the step texts.
    FSetupProgram = std::filesystem::path(programFile).filename().string();
    // If this leaves ScreenSaverInfo empty, no labels are set and the steps never start.
    ReadInstallerInfo(ScreenSaverInfo, DataStream, programFile);
}

TfrmInstaller::~TfrmInstaller() = default;

void TfrmInstaller::ShowLabels()
{
    if (!ScreenSaverInfo)
        return;
    lblScreenSaverName->setText(QString::fromStdString(ScreenSaverInfo->ScreenSaverName));
    lblCreatedBy->setText(QString::fromStdString(CreatedByText(*ScreenSaverInfo, LocaleMonthNames())));
    lblProductName->setText(QString::fromStdString(ProductLineText(*ScreenSaverInfo)));
}

void TfrmInstaller::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page can be shown again, for instance after being minimised, but the steps start only
    // once.
    if (FStarted)
        return;
    FStarted = true;
    ShowLabels();
    if (ScreenSaverInfo)
        tmrStart->start();
}

void TfrmInstaller::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The gradient runs from the top (0) to the bottom (height()) of the page.
    painter.fillRect(rect(), Qt::black);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, kGradientStart);
    gradient.setColorAt(1, Qt::black);
    painter.fillRect(rect(), gradient);
}

void TfrmInstaller::keyPressEvent(QKeyEvent* event)
{
    // Once the steps are over (an installation that failed leaves the page
    // up), Escape closes it.
    if (event->key() == Qt::Key_Escape && FStep == isEnd) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

TfrmBaseInstallStep* TfrmInstaller::StepWindow(int step) const
{
    switch (step) {
    case isWelcome:
        return frmWelcome;
    case isLicense:
    // Both licences share one window; RunSteps gives it the title and description of the step at
    // hand.
    case isAuthorsLicense:
        return frmLicense;
    case isInstallation:
        return frmInstallSaver;
    case isFinished:
        return frmInstallationFinished;
    default:
        return nullptr;
    }
}

void TfrmInstaller::RunSteps()
{
    // Stopping the timer is harmless for a single shot but keeps a queued timeout from starting a
    // second loop.
    tmrStart->stop();
    if (!ScreenSaverInfo)
        return;
    // Read once, before the loop; FollowingStep uses it to include or skip the authors' licence.
    const bool hasAuthorsLicense = HasAuthorsLicense(ScreenSaverInfo->CreatorLicense);
    FStep = isWelcome;
    while (FStep != isEnd) {
        TfrmBaseInstallStep* window = StepWindow(FStep);
        window->SetTitle(TranslateText(StepTitleKey(FStep)));
        window->SetDescription(StepDescription(FStep, *ScreenSaverInfo, FSetupProgram));
        const TStepResult result = window->Execute();
        if (FStep == isInstallation && result == TStepResult::Next) {
            // The checkbox is read before installing, while the dialog still exists.
            MakeActive = frmInstallSaver->chkMakeActiveScreenSaver->isChecked();
            if (!Install()) {
                // The title page stays until the user closes it.
                FStep = isEnd;
                return;
            }
        }
        // FollowingStep picks the next step from the current one, the button result and
        // hasAuthorsLicense.
        FStep = FollowingStep(FStep, result, hasAuthorsLicense);
    }
    // Reached when FollowingStep returns isEnd.
    close();
}

bool TfrmInstaller::Install()
{
    try {
        // Only the installed file's name is kept from the result.
        FInstalledFile = InstallCarriedScreenSaver(*ScreenSaverInfo, *DataStream, MakeActive).FileName;
        return true;
    } catch (const std::exception& e) {
        // Every std::exception is shown with its message under the translated error title and
        // marks the installation as failed.
        FInstallationFailed = true;
        ApplicationMessageBox(e.what(), TranslateText("msgTitleError"), mbOK | mbIconError);
        return false;
    }
}

} // namespace nocteva
