#pragma once
// The editor's about window: the about frame with the editor's information
// text and the rippling logo, animated while the window is open.

#include "apps/shared/AboutFrame.h"
#include "apps/shared/ScreenSaverBaseForms.h"

namespace nocteva {

// The about frame with the editor's text and the list of open-source
// components on its information page.
class TfraAboutNoctevant : public TfraAbout {
public:
    explicit TfraAboutNoctevant(QWidget* parent = nullptr);
};

class TfrmAbout : public TfrmScreenSaverBaseModal {
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    TfraAboutNoctevant* fraAboutNoctevant;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

} // namespace nocteva
