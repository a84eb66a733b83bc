#pragma once
// The author's personal data: asked at the first start and edited through
// the settings menu.

#include "apps/shared/ScreenSaverBaseForms.h"

namespace nocteva {

class TPersonalInfo;
class TfraPersonalInfo;

class TfrmPersonalInfo : public TfrmScreenSaverBaseModal {
public:
    explicit TfrmPersonalInfo(QWidget* parent = nullptr);

    // Shows the data; OK stores every field as typed, Cancel changes
    // nothing. True when closed with OK.
    bool Execute(TPersonalInfo& PersonalInfo);

    TfraPersonalInfo* fraPersonalInfo;
};

} // namespace nocteva
