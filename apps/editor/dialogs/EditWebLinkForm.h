#pragma once
// The web link of a sequence: a title and an address the player offers after
// the show. The test button opens the address as the player would: only web
// pages (http and https) are opened, any other scheme is refused.

#include "apps/shared/ScreenSaverBaseForms.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace nocteva {

class TScreenSaverSequence;

class TfrmEditWebLink : public TfrmScreenSaverBaseModal {
public:
    explicit TfrmEditWebLink(QWidget* parent = nullptr);

    // Shows the sequence's WebLinkTitle and WebLinkAddress; OK stores both
    // as typed. True when closed with OK.
    bool Execute(TScreenSaverSequence& Sequence);

    // Opens the address in the desktop's browser, or says why not.
    void cmdTestLinkClick();

    QLabel* lblWebTitle;
    QLineEdit* txtWebTitle;
    QLabel* lblWebAddress;
    QLineEdit* txtWebAddress;
    QToolButton* cmdTestLink;
};

} // namespace nocteva
