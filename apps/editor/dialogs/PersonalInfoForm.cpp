#include "apps/editor/dialogs/PersonalInfoForm.h"

#include <QVBoxLayout>

#include "apps/shared/ObjectPropertiesFrame.h"
#include "core/model/ScreenSaverModel.h"
#include "core/translation/GUITranslator.h"

namespace nocteva {

TfrmPersonalInfo::TfrmPersonalInfo(QWidget* parent) : TfrmScreenSaverBaseModal(parent, "TfrmPersonalInfo")
{
    setObjectName(QStringLiteral("frmPersonalInfo"));
    fraPersonalInfo = new TfraPersonalInfo(this);
    ClientLayout()->addWidget(fraPersonalInfo);
    // Room between the fields and the buttons.
    ClientLayout()->addSpacing(10);
    // As wide as designed, as high as the fields need.
    resize(339, sizeHint().height());
    gtFormTranslator->Translate();
}

bool TfrmPersonalInfo::Execute(TPersonalInfo& PersonalInfo)
{
    fraPersonalInfo->SetObject(&PersonalInfo);
    if (exec() != Accepted)
        return false;
    fraPersonalInfo->StoreObject(PersonalInfo);
    return true;
}

} // namespace nocteva
