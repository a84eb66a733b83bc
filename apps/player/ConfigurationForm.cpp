/*
 * Builds the player's tabbed configuration dialog and ties it to one screensaver description. The
 * frames are filled on the first show, not in the constructor. The user properties are written
 * back exactly once, whether the dialog ends through done or through its destructor, and a save
 * failure is kept as text. RunConfigurationDialog turns that failure into a message box and the
 * exit code. The about page's logo animates only while its tab is current and the dialog is
 * visible.
 */
#include "apps/player/ConfigurationForm.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "apps/player/AboutNoctevantSaverFrame.h"
#include "apps/shared/ObjectPropertiesFrame.h"
#include "apps/shared/ScreenSaverInfoFrame.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Dialogs.h"
#include "core/translation/GUITranslator.h"
#include "core/translation/MessageRoutines.h"

namespace nocteva {

namespace {

// Wraps a frame in a page with its own vertical layout and appends it as a tab with an empty
// caption; the page takes the frame as its child.
QWidget* MakePage(QTabWidget* pages, const char* name, QWidget* content)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(content);
    pages->addTab(page, QString());
    return page;
}

} // namespace

TfrmConfiguration::TfrmConfiguration(TScreenSaverInfo& info, QWidget* parent)
    : TfrmScreenSaverBaseModal(parent, "TfrmConfiguration"), FInfo(info)
{
    setObjectName(QStringLiteral("frmConfiguration"));
    // The dialog offers only OK; every way of closing leads to the same save.
    cmdCancel->hide();

    pgConfiguration = new QTabWidget(this);
    pgConfiguration->setObjectName(QStringLiteral("pgConfiguration"));
    fraScreenSaverInfo = new TfraScreenSaverInfo;
    fraScreenSaverUserProperties = new TfraScreenSaverUserProperties;
    // The user options frame sits inside the description frame, so both appear on the first tab.
    fraScreenSaverInfo->AddBottomWidget(fraScreenSaverUserProperties);
    fraPersonalInfo = new TfraPersonalInfo;
    fraAboutNoctevantSaver = new TfraAboutNoctevantSaver;

    TabSheet1 = MakePage(pgConfiguration, "TabSheet1", fraScreenSaverInfo);
    TabSheet2 = MakePage(pgConfiguration, "TabSheet2", fraPersonalInfo);
    // The producer's data sit at the top of their page.
    static_cast<QVBoxLayout*>(TabSheet2->layout())->addStretch(1);
    tshAboutNoctevant = MakePage(pgConfiguration, "tshAboutNoctevant", fraAboutNoctevantSaver);
    ClientLayout()->addWidget(pgConfiguration);

    // Switching tabs starts or stops the logo animation.
    connect(pgConfiguration, &QTabWidget::currentChanged, this, [this] { pgConfigurationChange(); });
    resize(620, 520);
    gtFormTranslator->Translate();
}

// After done has already saved, SaveUserProperties returns at once because FSaved is set.
TfrmConfiguration::~TfrmConfiguration()
{
    // A dialog destroyed while still open (the program ends) saves as well.
    SaveUserProperties();
}

void TfrmConfiguration::LoadFrames()
{
    // The frames point at FInfo and its parts for the dialog's whole life, which is why the
    // description must outlive the dialog.
    fraScreenSaverInfo->SetObject(&FInfo);
    fraPersonalInfo->SetObject(FInfo.CreatorInfo());
    fraScreenSaverUserProperties->SetObject(&FInfo.UserProperties());
    fraScreenSaverInfo->SetReadOnly(true);
    fraPersonalInfo->SetReadOnly(true);
    // The options sit inside the read-only description but are the one
    // thing the end user may change.
    fraScreenSaverUserProperties->SetReadOnly(false);
    fraAboutNoctevantSaver->SetProductName(kProductName);
    FLoaded = true;
}

void TfrmConfiguration::showEvent(QShowEvent* event)
{
    // Loading happens only once, on the first show; a later show keeps what the user typed.
    if (!FLoaded)
        LoadFrames();
    TfrmScreenSaverBaseModal::showEvent(event);
    // This runs after the base show, so isVisible is already true and the about tab can start
    // animating if it is current.
    pgConfigurationChange();
}

void TfrmConfiguration::hideEvent(QHideEvent* event)
{
    TfrmScreenSaverBaseModal::hideEvent(event);
    // The animation stops after the base hide, so a hidden dialog does not keep its timer running.
    fraAboutNoctevantSaver->SetAnimating(false);
}

void TfrmConfiguration::pgConfigurationChange()
{
    fraAboutNoctevantSaver->SetAnimating(isVisible() && pgConfiguration->currentWidget() == tshAboutNoctevant);
}

void TfrmConfiguration::done(int result)
{
    // The options are saved before the base class ends the dialog and exec returns.
    SaveUserProperties();
    TfrmScreenSaverBaseModal::done(result);
}

void TfrmConfiguration::SaveUserProperties()
{
    // Only what the frame showed is written back: a dialog that was never
    // shown would otherwise overwrite the stored options with blank boxes.
    if (!FLoaded || FSaved)
        return;
    // The flag is set before the attempt, so a failed save is not repeated on destruction; only
    // its message is kept.
    FSaved = true;
    try {
        fraScreenSaverUserProperties->StoreObject(FInfo.UserProperties());
        FInfo.SaveUserProperties();
    } catch (const std::exception& e) {
        FSaveError = e.what();
    }
}

int RunConfigurationDialog(TScreenSaverInfo& info, const std::function<void(TfrmConfiguration& dialog)>& opened)
{
    std::string error;
    {
        TfrmConfiguration dialog(info);
        if (opened)
            opened(dialog);
        dialog.exec();
        error = dialog.SaveError();
    }
    if (error.empty())
        return 0;
    // Returns 1 only when saving failed, after showing the stored message.
    ApplicationMessageBox(error, TranslateText("msgTitleError"), mbOK | mbIconError);
    return 1;
}

} // namespace nocteva
