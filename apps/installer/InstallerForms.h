#pragma once
// The setup program's windows: the title page that covers the screen and the
// small step windows that lead the user through welcome, licences,
// installation and finish.

#include "apps/installer/InstallerSteps.h"
#include "apps/shared/ScreenSaverBaseForms.h"

#include <QWidget>

#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace nocteva {

class TApplicationDataStream;
class TGUITranslator;
class TScreenSaverInfo;

// A step window: a bold title, a read-only text and the buttons back, next
// and cancel. Cancel asks first; a step is left with its StepResult.
class TfrmBaseInstallStep : public TfrmScreenSaverBase {
public:
    TfrmBaseInstallStep(QWidget* parent, std::string_view className);

    void SetTitle(const std::string& text);
    void SetDescription(const std::string& text);
    // Shows the window modally until a button ends it.
    TStepResult Execute();

    TStepResult StepResult = TStepResult::Cancel;
    QLabel* pnlTitle;
    QPlainTextEdit* txtDescription;
    QPushButton* cmdPrev;
    QPushButton* cmdNext;
    QPushButton* cmdCancel;

protected:
    // Where a step puts its own control, between the text and the buttons.
    void AddBottomWidget(QWidget* widget);
    // The control that has the focus when the step shows.
    virtual QWidget* FirstFocus() const;
    void showEvent(QShowEvent* event) override;
    // Escape and the window manager's close are cancel, asked as the button.
    void reject() override;

private:
    void cmdPrevClick();
    void cmdNextClick();
    void cmdCancelClick();
    QVBoxLayout* FLayout;
};

class TfrmWelcome : public TfrmBaseInstallStep {
public:
    explicit TfrmWelcome(QWidget* parent = nullptr);
};

// Both licence steps: next only when the user agrees, asked again on every
// show.
class TfrmLicense : public TfrmBaseInstallStep {
public:
    explicit TfrmLicense(QWidget* parent = nullptr);
    QCheckBox* chkAgree;

protected:
    QWidget* FirstFocus() const override;
    void showEvent(QShowEvent* event) override;
};

// The installation step: the focus starts on its check box, and a key meant
// for the box never installs.
class TfrmInstallSaver : public TfrmBaseInstallStep {
public:
    explicit TfrmInstallSaver(QWidget* parent = nullptr);
    QCheckBox* chkMakeActiveScreenSaver;

protected:
    QWidget* FirstFocus() const override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TfrmInstallationFinished : public TfrmBaseInstallStep {
public:
    explicit TfrmInstallationFinished(QWidget* parent = nullptr);
    QLabel* lblFinished;

protected:
    // Escape here is the same as Ok: the installation is done.
    void reject() override;
};

// The title page: borderless, maximised, a gradient behind the
// screensaver's name, its maker and the product; it runs the steps and
// closes when they end.
class TfrmInstaller : public QWidget {
public:
    // Reads the description from PROGRAMFILE's data and keeps the data stream
    // open behind it; a read failure is shown ("msgScreenSaverReadError") and
    // leaves the window without a description.
    explicit TfrmInstaller(const std::string& programFile);
    ~TfrmInstaller() override;

    bool HasDescription() const { return ScreenSaverInfo != nullptr; }

    std::unique_ptr<TScreenSaverInfo> ScreenSaverInfo;
    std::unique_ptr<TApplicationDataStream> DataStream;
    bool MakeActive = true;
    QTimer* tmrStart;

    QLabel* lblScreenSaverName;
    QLabel* lblCreatedBy;
    QLabel* lblProductName;
    QWidget* pnlLogo;

    TfrmWelcome* frmWelcome;
    TfrmLicense* frmLicense;
    TfrmInstallSaver* frmInstallSaver;
    TfrmInstallationFinished* frmInstallationFinished;

    // The step the sequence is at (isEnd before and after).
    int CurrentStep() const { return FStep; }
    // What the last installation wrote; empty before.
    const std::string& InstalledFile() const { return FInstalledFile; }
    // An installation was tried and failed (the program then ends non-zero).
    bool InstallationFailed() const { return FInstallationFailed; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowLabels();
    void RunSteps();
    TfrmBaseInstallStep* StepWindow(int step) const;
    bool Install();

    int FStep = isEnd;
    bool FStarted = false;
    bool FInstallationFailed = false;
    std::string FInstalledFile;
    std::string FSetupProgram; // the program's file name, for the command that removes it
};

} // namespace nocteva
