#pragma once
// A text of several lines in a memo of its own (the texts of the text
// sequences).

#include <string>

#include "apps/shared/ScreenSaverBaseForms.h"

class QPlainTextEdit;

namespace nocteva {

class TfrmEditText : public TfrmScreenSaverBaseModal {
public:
    explicit TfrmEditText(QWidget* parent = nullptr);

    // Shows TEXT; OK puts the memo's text into it (lines broken by CR LF, as
    // texts are stored). True when closed with OK.
    bool Execute(std::string& Text);

    QPlainTextEdit* txtText;
};

} // namespace nocteva
