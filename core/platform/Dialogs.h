#pragma once
// The platform's application message box and one-line input box, shown as Qt
// dialogs. Flags and results keep the classic numeric values, so code and
// stored settings that pass them around as numbers stay valid.

#include <functional>
#include <string>
#include <string_view>

namespace nocteva {

// Buttons (low four bits of the flags).
constexpr unsigned mbOK = 0x00;
constexpr unsigned mbOKCancel = 0x01;
constexpr unsigned mbAbortRetryIgnore = 0x02;
constexpr unsigned mbYesNoCancel = 0x03;
constexpr unsigned mbYesNo = 0x04;
constexpr unsigned mbRetryCancel = 0x05;
constexpr unsigned mbButtonsMask = 0x0F;

// Icons (next four bits).
constexpr unsigned mbIconError = 0x10;
constexpr unsigned mbIconQuestion = 0x20;
constexpr unsigned mbIconWarning = 0x30;
constexpr unsigned mbIconInformation = 0x40;
constexpr unsigned mbIconMask = 0xF0;
// The default button (next four bits): the first unless one of these names
// another.
constexpr unsigned mbDefButton1 = 0x000;
constexpr unsigned mbDefButton2 = 0x100;
constexpr unsigned mbDefButton3 = 0x200;
constexpr unsigned mbDefButtonMask = 0xF00;

// Results: the button pressed; 0 when no box could be shown.
constexpr int idOK = 1;
constexpr int idCancel = 2;
constexpr int idAbort = 3;
constexpr int idRetry = 4;
constexpr int idIgnore = 5;
constexpr int idYes = 6;
constexpr int idNo = 7;

// The application's display name; empty when no GUI application exists.
std::string ApplicationTitle();

// Shows a modal message box over the active window and returns the button
// pressed (idOK ...). Without a presenter and without a widget application
// the message goes to stderr and the result is 0.
int ApplicationMessageBox(std::string_view text, std::string_view caption, unsigned flags);

// A modal one-line input box with Value as the initial text; true and the
// edited Value when the user confirms, false (Value unchanged) otherwise.
bool InputQuery(std::string_view caption, std::string_view prompt, std::string& value);

// Replaces the Qt dialogs, for tests and scripted runs. Empty functions fall
// back to the Qt dialogs.
struct TDialogPresenter {
    std::function<int(const std::string& caption, const std::string& text, unsigned flags)> MessageBox;
    std::function<bool(const std::string& caption, const std::string& prompt, std::string& value)> InputQuery;
};

// Installs Presenter and returns the one it replaces.
TDialogPresenter SetDialogPresenter(TDialogPresenter presenter);

} // namespace nocteva
