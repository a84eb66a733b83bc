#pragma once
// The base windows every dialog of the programs derives from: a window with
// its own translator, centred on the screen, and the modal dialog with a
// button bar (OK and Cancel) at the bottom.

#include <QDialog>

#include <string_view>

class QPushButton;
class QVBoxLayout;

namespace nocteva {

class TGUITranslator;

class TfrmScreenSaverBase : public QDialog {
public:
    // CLASSNAME names the window's translation table (FormTables.h).
    TfrmScreenSaverBase(QWidget* parent, std::string_view className);

    TGUITranslator* gtFormTranslator;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool FCentred = false;
};

class TfrmScreenSaverBaseModal : public TfrmScreenSaverBase {
public:
    // The table of the derived window adds to (and overrides) the button
    // bar's table.
    TfrmScreenSaverBaseModal(QWidget* parent, std::string_view className);

    // Where a derived dialog puts its content, above the button bar.
    QVBoxLayout* ClientLayout() const { return FClientLayout; }

    QWidget* pnlButtons;
    QPushButton* cmdOk;     // default button, accepts
    QPushButton* cmdCancel; // rejects (as Escape and the close button do)

private:
    QVBoxLayout* FClientLayout;
};

} // namespace nocteva
