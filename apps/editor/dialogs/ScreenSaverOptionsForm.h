#pragma once
// The settings of the screensaver a project makes: its name, resolution and
// the author's licence text; shown for every new project (without Cancel)
// and from the settings menu.

#include "apps/shared/ScreenSaverBaseForms.h"

namespace nocteva {

class TScreenSaverProject;
class TfraScreenSaverInfo;

class TfrmScreenSaverOptions : public TfrmScreenSaverBaseModal {
public:
    explicit TfrmScreenSaverOptions(QWidget* parent = nullptr);

    // Shows the project's description, with the Cancel button exactly when
    // SHOWCANCEL; OK stores the name, the licence and the resolution. True
    // when closed with OK.
    bool Execute(TScreenSaverProject& Project, bool ShowCancel);

    TfraScreenSaverInfo* fraScreenSaverInfo;
};

} // namespace nocteva
