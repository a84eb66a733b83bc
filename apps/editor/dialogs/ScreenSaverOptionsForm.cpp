/*
 * Modal dialog around the screensaver info frame. Execute hands the frame the project's info
 * object, runs the dialog, and has the frame write its fields back into that same object only on
 * OK.
 */
#include "apps/editor/dialogs/ScreenSaverOptionsForm.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "apps/shared/ScreenSaverInfoFrame.h"
#include "core/model/ScreenSaverModel.h"
#include "core/translation/GUITranslator.h"

namespace nocteva {

TfrmScreenSaverOptions::TfrmScreenSaverOptions(QWidget* parent)
    : TfrmScreenSaverBaseModal(parent, "TfrmScreenSaverOptions")
{
    setObjectName(QStringLiteral("frmScreenSaverOptions"));
    fraScreenSaverInfo = new TfraScreenSaverInfo(this);
    ClientLayout()->addWidget(fraScreenSaverInfo);
    resize(560, 420);
    gtFormTranslator->Translate();
}

bool TfrmScreenSaverOptions::Execute(TScreenSaverProject& Project, bool ShowCancel)
{
    // Visibility is set on every call, so a dialog run again follows the latest ShowCancel.
    cmdCancel->setVisible(ShowCancel);
    TScreenSaverInfo& info = Project.ScreenSaverInfo();
    fraScreenSaverInfo->SetObject(&info);
    if (exec() != Accepted)
        return false;
    fraScreenSaverInfo->StoreObject(info);
    return true;
}

} // namespace nocteva
