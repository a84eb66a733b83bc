/*
 * Builds the dialog base windows, each with a translator that starts from a fixed table and merges
 * the derived window's table on top. The modal variant merges its own table and then the caller's,
 * builds an OK and Cancel bar below a client layout, and translates once all its widgets exist.
 * Ownerless windows are centred on their screen when first shown.
 */
#include "apps/shared/ScreenSaverBaseForms.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/translation/FormTables.h"

namespace nocteva {

TfrmScreenSaverBase::TfrmScreenSaverBase(QWidget* parent, std::string_view className)
    : QDialog(parent), gtFormTranslator(CreateFormTranslator(this, "TfrmScreenSaverBase"))
{
    // Merged after creation, so the derived window's entries add to and override the base table.
    MergeFormTranslationTable(*gtFormTranslator, className);
}

void TfrmScreenSaverBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen the first time, not over whatever window is
    // active (a configuration dialog has no owner).
    if (!FCentred && parentWidget() == nullptr) {
        // Set before centring, so later shows keep wherever the user moved the window.
        FCentred = true;
        // Falls back to the primary screen when the window has none yet.
        if (QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

TfrmScreenSaverBaseModal::TfrmScreenSaverBaseModal(QWidget* parent, std::string_view className)
    : TfrmScreenSaverBase(parent, "TfrmScreenSaverBaseModal")
{
    // The order is base table, then the modal bar's, then the derived window's.
    MergeFormTranslationTable(*gtFormTranslator, className);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    FClientLayout = new QVBoxLayout;
    layout->addLayout(FClientLayout, 1);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    cmdOk = new QPushButton(pnlButtons);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(pnlButtons);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    layout->addWidget(pnlButtons);

    // Wires OK to accept and Cancel to reject.
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Translates last, after the buttons have their object names.
    gtFormTranslator->Translate();
}

} // namespace nocteva
