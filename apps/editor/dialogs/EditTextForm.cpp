/*
 * Modal dialog around one unwrapped multi-line memo: Execute converts the caller's string for the
 * memo, runs the dialog, and converts the memo's text back into TEXT only when the dialog is
 * accepted.
 */
#include "apps/editor/dialogs/EditTextForm.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "apps/shared/ControlRoutines.h"
#include "core/translation/GUITranslator.h"

namespace nocteva {

TfrmEditText::TfrmEditText(QWidget* parent) : TfrmScreenSaverBaseModal(parent, "TfrmEditText")
{
    setObjectName(QStringLiteral("frmEditText"));
    txtText = new QPlainTextEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    // With wrapping off, each stored line stays on one row of the memo, and a scroll bar appears
    // when the text outgrows the dialog.
    txtText->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtText->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ClientLayout()->addWidget(txtText);
    resize(480, 360);
    gtFormTranslator->Translate();
}

bool TfrmEditText::Execute(std::string& Text)
{
    txtText->setPlainText(MemoText(Text));
    txtText->setFocus();
    // On Cancel or close, TEXT is returned exactly as it was passed in.
    if (exec() != Accepted)
        return false;
    Text = StoredMemoText(txtText->toPlainText());
    return true;
}

} // namespace nocteva
