#pragma once
// The player's configuration dialog: what the screensaver is, who made it,
// the end user's two display options (saved per screensaver whenever the
// dialog closes) and the about page with the rippling logo.

#include <functional>
#include <string>

#include "apps/shared/ScreenSaverBaseForms.h"

class QTabWidget;

namespace nocteva {

class TScreenSaverInfo;
class TfraScreenSaverInfo;
class TfraScreenSaverUserProperties;
class TfraPersonalInfo;
class TfraAboutNoctevantSaver;

class TfrmConfiguration : public TfrmScreenSaverBaseModal {
public:
    // INFO (not owned) is the screensaver's description with its user
    // properties as the settings store holds them.
    explicit TfrmConfiguration(TScreenSaverInfo& info, QWidget* parent = nullptr);
    ~TfrmConfiguration() override;

    // Closing, however it happens (OK, Escape, the window's close button),
    // saves the user properties.
    void done(int result) override;

    // The text of a failed save of the user properties; empty when none.
    const std::string& SaveError() const { return FSaveError; }

    QTabWidget* pgConfiguration;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* tshAboutNoctevant;
    TfraScreenSaverInfo* fraScreenSaverInfo;
    TfraScreenSaverUserProperties* fraScreenSaverUserProperties;
    TfraPersonalInfo* fraPersonalInfo;
    TfraAboutNoctevantSaver* fraAboutNoctevantSaver;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void LoadFrames();
    void SaveUserProperties();
    void pgConfigurationChange();

    TScreenSaverInfo& FInfo;
    bool FLoaded = false;
    bool FSaved = false;
    std::string FSaveError;
};

// Shows the dialog for the screensaver until the user closes it; the exit
// code of the player in this mode (non-zero when the options could not be
// saved, after saying so). OPENED, when given, gets the dialog before it
// shows and may keep it until the function returns (to bring it to the
// front, or to close it when the program is asked to end).
int RunConfigurationDialog(TScreenSaverInfo& info,
                           const std::function<void(TfrmConfiguration& dialog)>& opened = {});

} // namespace nocteva
