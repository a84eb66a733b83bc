/*
 * Provides two property frames for a screensaver. TfraScreenSaverInfo builds a grid of named
 * controls and handles CreationDate and Resolution itself. It leaves the name, the licence and the
 * product fields to the base text handling, and stores back only the name, the licence and the
 * resolution. TfraScreenSaverUserProperties maps two properties to check boxes holding "True" or
 * "False" and passes the rest to the base class. Both build their widgets before translating.
 */
#include "apps/shared/ScreenSaverInfoFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cstdio>

#include "apps/shared/ControlRoutines.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/DateTime.h"
#include "core/translation/GUITranslator.h"

namespace nocteva {

std::string CreationDateText(double dateTime)
{
    // An empty optional means the value is no date, and the result is an empty string.
    const std::optional<TDateTimeParts> parts = DecodeDateTime(dateTime);
    if (!parts)
        return {};
    char text[16];
    // For example, 5 March 2024 becomes "05 03 2024": ten characters plus the terminator fit the
    // 16-byte buffer.
    std::snprintf(text, sizeof text, "%02d %02d %04d", parts->Day, parts->Month, parts->Year);
    return text;
}

// ---------------------------------------------------------------------------
// TfraScreenSaverInfo

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, QWidget* buddy)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

TfraScreenSaverInfo::TfraScreenSaverInfo(QWidget* parent)
    : TfraObjectProperties(parent, "TfraScreenSaverInfo")
{
    setObjectName(QStringLiteral("fraScreenSaverInfo"));
    txtScreenSaverName = MakeEdit(this, "txtScreenSaverName");
    txtCreationDate = MakeEdit(this, "txtCreationDate");
    cboResolution = new QComboBox(this);
    cboResolution->setObjectName(QStringLiteral("cboResolution"));
    txtCreatorLicense = new QPlainTextEdit(this);
    txtCreatorLicense->setObjectName(QStringLiteral("txtCreatorLicense"));
    txtCreatorLicense->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtProductName = MakeEdit(this, "txtProductName");
    txtProductVersion = MakeEdit(this, "txtProductVersion");

    std::vector<std::string> resolutions;
    // Fills the combo box with enum values 0 to 4 in order, so a combo index equals the
    // TScreenResolution value in both directions.
    for (int r = 0; r < 5; ++r)
        resolutions.push_back(ResolutionText(static_cast<TScreenResolution>(r)));
    FillComboBox(*cboResolution, resolutions, -1);

    // Label column and field column; date and resolution share a row, as do
    // the generator's name and version.
    FLayout = new QGridLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    // Field columns 1 and 3 share extra width 3 to 2; label columns 0 and 2 do not stretch.
    FLayout->setColumnStretch(1, 3);
    FLayout->setColumnStretch(3, 2);
    FLayout->addWidget(MakeLabel(this, "lblScreenSaverName", txtScreenSaverName), 0, 0);
    FLayout->addWidget(txtScreenSaverName, 0, 1, 1, 3);
    FLayout->addWidget(MakeLabel(this, "lblCreationDate", txtCreationDate), 1, 0);
    FLayout->addWidget(txtCreationDate, 1, 1);
    FLayout->addWidget(MakeLabel(this, "Label1", cboResolution), 1, 2);
    FLayout->addWidget(cboResolution, 1, 3);
    FLayout->addWidget(MakeLabel(this, "lblProductName", txtProductName), 2, 0);
    FLayout->addWidget(txtProductName, 2, 1);
    FLayout->addWidget(MakeLabel(this, "lblProductVersion", txtProductVersion), 2, 2);
    FLayout->addWidget(txtProductVersion, 2, 3);
    // Row 3 holds no widget and only keeps a 6-pixel gap above the licence label.
    FLayout->setRowMinimumHeight(3, 6);
    FLayout->addWidget(MakeLabel(this, "Label2", txtCreatorLicense), 4, 0, 1, 4);
    FLayout->addWidget(txtCreatorLicense, 5, 0, 1, 4);
    // Only the licence row grows vertically.
    FLayout->setRowStretch(5, 1);
    // Runs after the edits exist, so the three display-only fields start locked.
    KeepReadOnly();
    gtFrameTranslator->Translate();
}

void TfraScreenSaverInfo::AddBottomWidget(QWidget* widget)
{
    widget->setParent(this);
    // rowCount is the next free row: right after construction rows 0 to 5 are used, so the first
    // widget goes to row 6 and spans all four columns.
    FLayout->addWidget(widget, FLayout->rowCount(), 0, 1, 4);
}

void TfraScreenSaverInfo::KeepReadOnly()
{
    // Uses the active button face colour for both colour arguments, so the locked edits look like
    // panel surface.
    const QColor face = palette().color(QPalette::Active, QPalette::Button);
    for (QLineEdit* edit : {txtCreationDate, txtProductName, txtProductVersion}) {
        SetControlsEditable(*edit, false, face, face);
        // ClickFocus keeps Tab from stopping on these edits while a click can still focus them.
        edit->setFocusPolicy(Qt::ClickFocus);
    }
}

void TfraScreenSaverInfo::SetReadOnly(bool value)
{
    // The base call toggles every control, including the three locked edits, so KeepReadOnly must
    // run afterwards to lock them again.
    TfraObjectProperties::SetReadOnly(value);
    KeepReadOnly();
}

void TfraScreenSaverInfo::DisplayProperty(TReflectivePersistent& object, int index)
{
    const std::string& name = object.PropertyInfo(index).Name;
    auto* info = dynamic_cast<TScreenSaverInfo*>(&object);
    if (name == "CreationDate") {
        txtCreationDate->setText(QString::fromStdString(CreationDateText(object.GetPropertyValue(index).AsDouble())));
    } else if (name == "Resolution") {
        // Reads the field directly rather than the property value. A non-TScreenSaverInfo object
        // or an index outside the combo's range clears the selection (-1).
        const int r = info != nullptr ? static_cast<int>(info->Resolution) : -1;
        cboResolution->setCurrentIndex(r >= 0 && r < cboResolution->count() ? r : -1);
    } else if (name == "ScreenSaverName" || name == "CreatorLicense" || name == "ProductName"
               || name == "ProductVersion") {
        TfraObjectProperties::DisplayProperty(object, index);
    }
    // The author's personal data and anything else is not shown here.
}

void TfraScreenSaverInfo::StoreProperty(TReflectivePersistent& object, int index)
{
    const std::string& name = object.PropertyInfo(index).Name;
    if (name == "ScreenSaverName" || name == "CreatorLicense") {
        // CreationDate and the product name and version are never written back, so their edits
        // cannot change the object.
        TfraObjectProperties::StoreProperty(object, index);
    } else if (name == "Resolution") {
        auto* info = dynamic_cast<TScreenSaverInfo*>(&object);
        // Nothing is written when the combo has no selection, so the object keeps its old
        // resolution.
        if (info != nullptr && cboResolution->currentIndex() >= 0)
            info->Resolution = static_cast<TScreenResolution>(cboResolution->currentIndex());
    }
}

// ---------------------------------------------------------------------------
// TfraScreenSaverUserProperties

TfraScreenSaverUserProperties::TfraScreenSaverUserProperties(QWidget* parent)
    : TfraObjectProperties(parent, "TfraScreenSaverUserProperties")
{
    setObjectName(QStringLiteral("fraScreenSaverUserProperties"));
    chkUseStandardResolution = new QCheckBox(this);
    chkUseStandardResolution->setObjectName(QStringLiteral("chkUseStandardResolution"));
    chkInterpolateToFullscreen = new QCheckBox(this);
    chkInterpolateToFullscreen->setObjectName(QStringLiteral("chkInterpolateToFullscreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chkUseStandardResolution);
    layout->addWidget(chkInterpolateToFullscreen);
    gtFrameTranslator->Translate();
}

// Returns null for any other name, which routes that property to the base class.
QCheckBox* TfraScreenSaverUserProperties::BoxOf(const std::string& propertyName) const
{
    if (propertyName == "UseStandardResolution")
        return chkUseStandardResolution;
    if (propertyName == "InterpolateToFullscreen")
        return chkInterpolateToFullscreen;
    return nullptr;
}

void TfraScreenSaverUserProperties::DisplayProperty(TReflectivePersistent& object, int index)
{
    // Only the exact string "True" checks the box; "true" or an empty value leave it unchecked.
    if (QCheckBox* box = BoxOf(object.PropertyInfo(index).Name))
        box->setChecked(object.GetPropertyValue(index).AsString() == "True");
    else
        TfraObjectProperties::DisplayProperty(object, index);
}

void TfraScreenSaverUserProperties::StoreProperty(TReflectivePersistent& object, int index)
{
    // Writes the strings "True" or "False", matching what DisplayProperty tests for.
    if (QCheckBox* box = BoxOf(object.PropertyInfo(index).Name))
        object.SetPropertyValue(index, TVariant(box->isChecked() ? "True" : "False"));
    else
        TfraObjectProperties::StoreProperty(object, index);
}

} // namespace nocteva
