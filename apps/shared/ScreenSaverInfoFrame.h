#pragma once
// The frames of a screensaver's description and of the end user's display
// options of it.

#include <string>

#include "apps/shared/ObjectPropertiesFrame.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;

namespace nocteva {

// A creation date as the description shows it: "dd mm yyyy" ("15 03 2023");
// empty for a value that is no date.
std::string CreationDateText(double dateTime);

// Shows a TScreenSaverInfo: name, creation date, resolution, the author's
// licence text and the generating program's name and version. Only the name,
// the licence and the resolution are stored back.
class TfraScreenSaverInfo : public TfraObjectProperties {
public:
    explicit TfraScreenSaverInfo(QWidget* parent = nullptr);

    // The date, product name and version stay read-only either way.
    void SetReadOnly(bool value) override;
    // Puts a widget (a frame of options) below the licence text.
    void AddBottomWidget(QWidget* widget);

    QLineEdit* txtScreenSaverName;
    QLineEdit* txtCreationDate;
    QComboBox* cboResolution;
    QPlainTextEdit* txtCreatorLicense;
    QLineEdit* txtProductName;
    QLineEdit* txtProductVersion;

protected:
    void DisplayProperty(TReflectivePersistent& object, int index) override;
    void StoreProperty(TReflectivePersistent& object, int index) override;

private:
    void KeepReadOnly();
    QGridLayout* FLayout;
};

// Two check boxes bound to the TScreenSaverUserProperties of the same names.
class TfraScreenSaverUserProperties : public TfraObjectProperties {
public:
    explicit TfraScreenSaverUserProperties(QWidget* parent = nullptr);

    QCheckBox* chkUseStandardResolution;
    QCheckBox* chkInterpolateToFullscreen;

protected:
    void DisplayProperty(TReflectivePersistent& object, int index) override;
    void StoreProperty(TReflectivePersistent& object, int index) override;

private:
    QCheckBox* BoxOf(const std::string& propertyName) const;
};

} // namespace nocteva
