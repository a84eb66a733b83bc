#pragma once
// Routines over ordinary controls, shared by the dialogs and frames.

#include <QColor>
#include <QString>

#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace nocteva {

// Clears the items, adds the texts in order and selects ITEMINDEX (-1 for
// nothing).
void FillComboBox(QComboBox& comboBox, const std::vector<std::string>& texts, int itemIndex);

// Our texts break lines with CR LF, Qt's memos with LF alone: a stored text
// as a memo shows it, and a memo's text as it is stored.
QString MemoText(const std::string& text);
std::string StoredMemoText(QString text);

// What making a form read-only or editable does to one control.
enum class TControlEditRule {
    // Labels, frames, panels and other containers: untouched, their children
    // are visited.
    Leave,
    // Single-line edits and memos: coloured and made read-only, so that their
    // text can still be selected and copied.
    ReadOnlyColour,
    // Every other control: enabled exactly when editable.
    Enable,
};

TControlEditRule ControlEditRule(const QWidget& control);

// For the control and every control it contains, by ControlEditRule: edits
// and memos get EDITABLECOLOR or READONLYCOLOR as their background and are
// read-only exactly when not EDITABLE; other controls are enabled exactly
// when EDITABLE.
void SetControlsEditable(QWidget& control, bool editable, const QColor& editableColor, const QColor& readOnlyColor);

// The same with the palette's colours of the control: the window's base
// colour for editable text, the button face for read-only text.
void SetControlsEditable(QWidget& control, bool editable);

} // namespace nocteva
