/*
 * Modal dialog that edits a sequence's web-link title and address. The constructor places each
 * label above its edit in a grid and puts a test button beside the address. Execute copies both
 * strings from the sequence into the edits, runs the dialog, and copies them back only on OK. The
 * test button runs the typed address through OpenableWebLink and either opens the result in the
 * desktop browser or explains the refusal in a warning box.
 */
#include "apps/editor/dialogs/EditWebLinkForm.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "apps/player/ScreenSaverUtils.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/MessageRoutines.h"
#include "core/translation/GUITranslator.h"

namespace nocteva {

TfrmEditWebLink::TfrmEditWebLink(QWidget* parent) : TfrmScreenSaverBaseModal(parent, "TfrmEditWebLink")
{
    setObjectName(QStringLiteral("frmEditWebLink"));
    txtWebTitle = new QLineEdit(this);
    txtWebTitle->setObjectName(QStringLiteral("txtWebTitle"));
    lblWebTitle = new QLabel(this);
    lblWebTitle->setObjectName(QStringLiteral("lblWebTitle"));
    // Buddies let a mnemonic in a label's text move focus to its edit.
    lblWebTitle->setBuddy(txtWebTitle);
    txtWebAddress = new QLineEdit(this);
    txtWebAddress->setObjectName(QStringLiteral("txtWebAddress"));
    lblWebAddress = new QLabel(this);
    lblWebAddress->setObjectName(QStringLiteral("lblWebAddress"));
    lblWebAddress->setBuddy(txtWebAddress);
    cmdTestLink = new QToolButton(this);
    cmdTestLink->setObjectName(QStringLiteral("cmdTestLink"));
    // Uses the theme's browser icon when the desktop theme has one, otherwise the style's forward
    // arrow.
    cmdTestLink->setIcon(QIcon::fromTheme(QStringLiteral("internet-web-browser"),
                                          style()->standardIcon(QStyle::SP_ArrowForward)));
    cmdTestLink->setAutoRaise(false);
    // The lambda drops the clicked signal's checked argument.
    connect(cmdTestLink, &QToolButton::clicked, this, [this] { cmdTestLinkClick(); });

    // Labels above their edits; the test button beside the address.
    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(4);
    fields->addWidget(lblWebTitle, 0, 0, 1, 2);
    fields->addWidget(txtWebTitle, 1, 0, 1, 2);
    // Empty row 2, at least 8 pixels high, separates the title pair from the address pair.
    fields->setRowMinimumHeight(2, 8);
    fields->addWidget(lblWebAddress, 3, 0, 1, 2);
    fields->addWidget(txtWebAddress, 4, 0);
    fields->addWidget(cmdTestLink, 4, 1);
    // Only column 0 stretches, so the address edit takes the spare width and the button keeps its
    // own size.
    fields->setColumnStretch(0, 1);
    ClientLayout()->addLayout(fields);
    // The stretch below keeps the fields at the top when the dialog is taller than they need.
    ClientLayout()->addStretch(1);
    resize(420, 170);
    gtFormTranslator->Translate();
}

bool TfrmEditWebLink::Execute(TScreenSaverSequence& Sequence)
{
    txtWebTitle->setText(QString::fromStdString(Sequence.WebLinkTitle));
    txtWebAddress->setText(QString::fromStdString(Sequence.WebLinkAddress));
    txtWebTitle->setFocus();
    if (exec() != Accepted)
        return false;
    Sequence.WebLinkTitle = txtWebTitle->text().toStdString();
    Sequence.WebLinkAddress = txtWebAddress->text().toStdString();
    return true;
}

void TfrmEditWebLink::cmdTestLinkClick()
{
    // The same rule as the player's after the show: what the author tests
    // is what the end user will be offered.
    const TWebLinkTarget target = OpenableWebLink(txtWebAddress->text().toStdString());
    // The dialog's own title captions both warning boxes.
    const std::string caption = windowTitle().toStdString();
    // Three outcomes: an allowed target is opened; a refused one names its scheme with a colon
    // appended, e.g. scheme "ftp" shows as "ftp:"; a target with an empty scheme is reported as an
    // invalid address.
    if (target.Allowed)
        QDesktopServices::openUrl(QUrl(QString::fromStdString(target.Url), QUrl::StrictMode));
    else if (!target.Scheme.empty())
        ApplicationMessageBox(FormatText("msgWebLinkRefused", {target.Scheme + ":"}), caption, mbOK | mbIconWarning);
    else
        ApplicationMessageBox(TranslateText("msgWebLinkInvalid"), caption, mbOK | mbIconWarning);
}

} // namespace nocteva
