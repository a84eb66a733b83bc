/*
 * Binds the properties of a reflective object to child widgets named "txt" plus the property name.
 * SetObject shows each property through the DisplayProperty hook and then calls AfterDisplay.
 * StoreObject first runs ValidateProperty on every property and only then writes them back through
 * StoreProperty, so derived frames change behaviour by overriding these hooks. TfraPersonalInfo
 * needs no overrides: its edits are named so that the base lookup finds them.
 */
#include "apps/shared/ObjectPropertiesFrame.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

#include "apps/shared/ControlRoutines.h"
#include "core/translation/FormTables.h"

namespace nocteva {

namespace {

// Kinds up to this one are known to the type system; higher codes are not.
constexpr auto kLastKnownKind = TPropertyKind::tkDynArray;

// The five character and string kinds go to text controls; the base class ignores every other
// known kind except tkInteger.
bool IsTextKind(TPropertyKind kind)
{
    switch (kind) {
    case TPropertyKind::tkChar:
    case TPropertyKind::tkString:
    case TPropertyKind::tkWChar:
    case TPropertyKind::tkLString:
    case TPropertyKind::tkWString: return true;
    default: return false;
    }
}

// Called before any control is looked up, so an unknown kind throws in both display and store.
void CheckKnownKind(const TPropertyInfo& info)
{
    if (info.Kind > kLastKnownKind)
        throw EObjectPropertiesError("TfraScreenSaverBaseFrame.DisplayProperty : Unknown type of property "
                                     + info.Name);
}

// Picks the setter by widget type; memo widgets get the text converted by MemoText, and other
// widget types are left unchanged.
void SetControlText(QWidget& control, const std::string& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(&control))
        line->setText(QString::fromStdString(text));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(&control))
        plain->setPlainText(MemoText(text));
    else if (auto* rich = qobject_cast<QTextEdit*>(&control))
        rich->setPlainText(MemoText(text));
}

// The inverse of SetControlText; any other widget type yields an empty string, which StoreProperty
// then writes to the property.
std::string ControlText(const QWidget& control)
{
    if (auto* line = qobject_cast<const QLineEdit*>(&control))
        return line->text().toStdString();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(&control))
        return StoredMemoText(plain->toPlainText());
    if (auto* rich = qobject_cast<const QTextEdit*>(&control))
        return StoredMemoText(rich->toPlainText());
    return {};
}

} // namespace

TfraObjectProperties::TfraObjectProperties(QWidget* parent, std::string_view className)
    : QWidget(parent), gtFrameTranslator(CreateFormTranslator(this, className, "gtFrameTranslator"))
{
}

void TfraObjectProperties::SetObject(TReflectivePersistent* object)
{
    FObject = object;
    // A null object is remembered but nothing is shown, the controls keep their old contents, and
    // AfterDisplay is not called.
    if (object == nullptr)
        return;
    for (int i = 0; i < object->PropertyCount(); ++i)
        DisplayProperty(*object, i);
    AfterDisplay();
}

bool TfraObjectProperties::StoreObject(TReflectivePersistent& object)
{
    // Validation is a separate first pass, so one failing property leaves the object untouched
    // rather than half written.
    for (int i = 0; i < object.PropertyCount(); ++i)
        if (!ValidateProperty(object, i))
            return false;
    for (int i = 0; i < object.PropertyCount(); ++i)
        StoreProperty(object, i);
    return true;
}

void TfraObjectProperties::SetReadOnly(bool value)
{
    FReadOnly = value;
    // Passes the frame itself, so the setting reaches the frame's controls as a group.
    SetControlsEditable(*this, !value);
}

QWidget& TfraObjectProperties::PropertyControl(const TPropertyInfo& info) const
{
    // findChild searches all descendants by object name, so property ZIP is looked up as "txtZIP".
    // A missing control throws, so a frame must have a control for every integer or text property
    // it does not override.
    auto* control = findChild<QWidget*>(QString::fromStdString("txt" + info.Name));
    if (control == nullptr)
        throw EObjectPropertiesError(metaObject()->className() + std::string(": no control txt") + info.Name
                                     + " for the property " + info.Name);
    return *control;
}

void TfraObjectProperties::DisplayProperty(TReflectivePersistent& object, int index)
{
    const TPropertyInfo& info = object.PropertyInfo(index);
    CheckKnownKind(info);
    if (info.Kind == TPropertyKind::tkInteger) {
        // A control that is not a QSpinBox is skipped silently; the 64-bit value is narrowed to
        // int.
        if (auto* spin = qobject_cast<QSpinBox*>(&PropertyControl(info)))
            spin->setValue(static_cast<int>(object.GetPropertyValue(index).AsInt64()));
    } else if (IsTextKind(info.Kind)) {
        SetControlText(PropertyControl(info), object.GetPropertyValue(index).AsString());
    }
}

void TfraObjectProperties::StoreProperty(TReflectivePersistent& object, int index)
{
    const TPropertyInfo& info = object.PropertyInfo(index);
    CheckKnownKind(info);
    if (info.Kind == TPropertyKind::tkInteger) {
        // Mirrors DisplayProperty: the spin box's int is widened back to 64 bits.
        if (auto* spin = qobject_cast<QSpinBox*>(&PropertyControl(info)))
            object.SetPropertyValue(index, TVariant(static_cast<std::int64_t>(spin->value())));
    } else if (IsTextKind(info.Kind)) {
        object.SetPropertyValue(index, TVariant(ControlText(PropertyControl(info))));
    }
}

bool TfraObjectProperties::ValidateProperty(TReflectivePersistent&, int)
{
    // The default accepts everything, so StoreObject always writes unless a derived frame rejects
    // a property.
    return true;
}

// ---------------------------------------------------------------------------
// TfraPersonalInfo

namespace {

QLineEdit* AddEdit(QWidget* frame, const char* name)
{
    auto* edit = new QLineEdit(frame);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QLabel* AddLabel(QWidget* frame, const char* name, QWidget* buddy)
{
    auto* label = new QLabel(frame);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

} // namespace

TfraPersonalInfo::TfraPersonalInfo(QWidget* parent)
    : TfraObjectProperties(parent, "TfraPersonalInfo")
{
    setObjectName(QStringLiteral("fraPersonalInfo"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    // Lets the edits stretch to the frame's width.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    const auto addRow = [&](const char* label, const char* edit) {
        QLineEdit* e = AddEdit(this, edit);
        form->addRow(AddLabel(this, label, e), e);
    };
    addRow("lblLastName", "txtLastName");
    addRow("lblFirstName", "txtFirstName");
    addRow("lblStreet", "txtStreet");
    // ZIP (narrow) and city share a row.
    QLineEdit* zip = AddEdit(this, "txtZIP");
    // Wide enough for nine '0' digits of the current font.
    zip->setMaximumWidth(zip->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 9);
    QLineEdit* city = AddEdit(this, "txtCity");
    auto* zipCity = new QHBoxLayout;
    zipCity->addWidget(zip);
    zipCity->addSpacing(6);
    zipCity->addWidget(AddLabel(this, "lblCity", city));
    // Stretch 1 gives the city edit all the width the ZIP edit leaves.
    zipCity->addWidget(city, 1);
    form->addRow(AddLabel(this, "lblZIP", zip), zipCity);
    addRow("lblCountry", "txtCountry");
    addRow("lblPhone", "txtPhone");
    addRow("lblEMail", "txtEMail");
    // Runs after every named label and edit exists.
    gtFrameTranslator->Translate();
}

} // namespace nocteva
