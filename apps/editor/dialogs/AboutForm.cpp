/*
 * Builds the editor's about window around the shared about frame. The frame's information text is
 * a translated template formatted with the translated list of open-source components, and its logo
 * is the product's picture. The window hides Cancel and ties the logo animation to its own
 * visibility: started on show, stopped on hide.
 */
#include "apps/editor/dialogs/AboutForm.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "apps/shared/ControlRoutines.h"
#include "core/model/ScreenSaverModel.h"
#include "core/translation/MessageRoutines.h"
#include "core/translation/GUITranslator.h"

namespace nocteva {

TfraAboutNoctevant::TfraAboutNoctevant(QWidget* parent) : TfraAbout(parent, "TfraAboutNoctevant")
{
    setObjectName(QStringLiteral("fraAboutNoctevant"));
    txtInfo->setPlainText(
        MemoText(FormatText("txtAboutTextEditor", {TranslateText("txtOpenSourceComponents")})));
    SetLogo(NoctevaLogoPicture());
}

TfrmAbout::TfrmAbout(QWidget* parent) : TfrmScreenSaverBaseModal(parent, "TfrmAbout")
{
    setObjectName(QStringLiteral("frmAbout"));
    // OK is the only way out of the window.
    cmdCancel->hide();
    fraAboutNoctevant = new TfraAboutNoctevant(this);
    ClientLayout()->addWidget(fraAboutNoctevant);
    resize(550, 470);
    gtFormTranslator->Translate();
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    TfrmScreenSaverBaseModal::showEvent(event);
    // Set on each show, before the animation starts.
    fraAboutNoctevant->SetProductName(kProductName);
    // The water moves for as long as the window is open, whichever page is
    // in front.
    fraAboutNoctevant->SetAnimating(true);
}

void TfrmAbout::hideEvent(QHideEvent* event)
{
    TfrmScreenSaverBaseModal::hideEvent(event);
    // Without this the logo would keep animating behind a closed window.
    fraAboutNoctevant->SetAnimating(false);
}

} // namespace nocteva
