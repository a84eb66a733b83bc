#include "apps/shared/ControlRoutines.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>

namespace nocteva {

QString MemoText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

std::string StoredMemoText(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toStdString();
}

void FillComboBox(QComboBox& comboBox, const std::vector<std::string>& texts, int itemIndex)
{
    comboBox.clear();
    for (const std::string& text : texts)
        comboBox.addItem(QString::fromStdString(text));
    comboBox.setCurrentIndex(itemIndex >= 0 && itemIndex < comboBox.count() ? itemIndex : -1);
}

TControlEditRule ControlEditRule(const QWidget& control)
{
    // Edits first: memos are scroll areas and scroll areas are frames.
    if (qobject_cast<const QLineEdit*>(&control) != nullptr || qobject_cast<const QPlainTextEdit*>(&control) != nullptr
        || qobject_cast<const QTextEdit*>(&control) != nullptr)
        return TControlEditRule::ReadOnlyColour;
    if (qobject_cast<const QLabel*>(&control) != nullptr)
        return TControlEditRule::Leave;
    // Containers: disabling one would grey everything inside it, edits
    // included. A scroll area's viewport and a combo box's inner edit belong
    // to their control and are not visited as controls of their own.
    if (qobject_cast<const QGroupBox*>(&control) != nullptr || qobject_cast<const QTabWidget*>(&control) != nullptr
        || qobject_cast<const QStackedWidget*>(&control) != nullptr
        || qobject_cast<const QScrollArea*>(&control) != nullptr || qobject_cast<const QSplitter*>(&control) != nullptr
        || qobject_cast<const QToolBox*>(&control) != nullptr)
        return TControlEditRule::Leave;
    const QMetaObject* meta = control.metaObject();
    // A plain widget or frame is a panel; a class of our own derived from one
    // of them directly (a frame of the forms) is one too.
    if (meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject)
        return TControlEditRule::Leave;
    const QMetaObject* parent = meta->superClass();
    if ((parent == &QWidget::staticMetaObject || parent == &QFrame::staticMetaObject)
        && !QByteArray(meta->className()).startsWith('Q'))
        return TControlEditRule::Leave;
    return TControlEditRule::Enable;
}

namespace {

void SetEditColour(QWidget& edit, const QColor& colour)
{
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, colour);
    edit.setPalette(palette);
}

// Parts Qt makes for a container (a tab widget's tab bar, a scroll area's bar
// holders, a tool box's page buttons): they stay usable in a read-only form.
bool IsInnerPart(const QWidget& container, const QWidget& child)
{
    if (qobject_cast<const QTabWidget*>(&container) != nullptr && qobject_cast<const QTabBar*>(&child) != nullptr)
        return true;
    const QString name = child.objectName();
    return name.startsWith(QLatin1String("qt_scrollarea_")) || name.startsWith(QLatin1String("qt_toolbox_"));
}

void SetReadOnly(QWidget& edit, bool readOnly)
{
    if (auto* line = qobject_cast<QLineEdit*>(&edit))
        line->setReadOnly(readOnly);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(&edit))
        plain->setReadOnly(readOnly);
    else if (auto* rich = qobject_cast<QTextEdit*>(&edit))
        rich->setReadOnly(readOnly);
}

} // namespace

void SetControlsEditable(QWidget& control, bool editable, const QColor& editableColor, const QColor& readOnlyColor)
{
    switch (ControlEditRule(control)) {
    case TControlEditRule::ReadOnlyColour:
        SetEditColour(control, editable ? editableColor : readOnlyColor);
        SetReadOnly(control, !editable);
        return; // a memo's viewport and scroll bars are part of it
    case TControlEditRule::Enable:
        control.setEnabled(editable);
        return; // a control's own parts follow it
    case TControlEditRule::Leave:
        break;
    }
    for (QWidget* child : control.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !IsInnerPart(control, *child))
            SetControlsEditable(*child, editable, editableColor, readOnlyColor);
}

void SetControlsEditable(QWidget& control, bool editable)
{
    const QPalette& palette = control.palette();
    SetControlsEditable(control, editable, palette.color(QPalette::Active, QPalette::Base),
                        palette.color(QPalette::Active, QPalette::Button));
}

} // namespace nocteva
