#include "core/platform/Dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QSpacerItem>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <utility>
#include <vector>

namespace nocteva {

namespace {

TDialogPresenter& Presenter()
{
    static TDialogPresenter presenter;
    return presenter;
}

QString ToQString(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Our texts carry CR LF line breaks; Qt breaks lines at LF alone.
QString DialogText(std::string_view s)
{
    QString text = ToQString(s);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool HaveWidgetApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Room a title bar takes beside its caption: the window's icon and the
// buttons to close, minimise and maximise it.
constexpr int CaptionBarExtra = 160;

struct TButton {
    QMessageBox::StandardButton Button;
    int Result;
};

const TButton kOK{QMessageBox::Ok, idOK};
const TButton kCancel{QMessageBox::Cancel, idCancel};
const TButton kAbort{QMessageBox::Abort, idAbort};
const TButton kRetry{QMessageBox::Retry, idRetry};
const TButton kIgnore{QMessageBox::Ignore, idIgnore};
const TButton kYes{QMessageBox::Yes, idYes};
const TButton kNo{QMessageBox::No, idNo};

// The buttons of each kind in their order.
std::vector<TButton> ButtonsOf(unsigned flags)
{
    switch (flags & mbButtonsMask) {
    case mbOKCancel: return {kOK, kCancel};
    case mbAbortRetryIgnore: return {kAbort, kRetry, kIgnore};
    case mbYesNoCancel: return {kYes, kNo, kCancel};
    case mbYesNo: return {kYes, kNo};
    case mbRetryCancel: return {kRetry, kCancel};
    default: return {kOK};
    }
}

QMessageBox::Icon IconOf(unsigned flags)
{
    switch (flags & mbIconMask) {
    case mbIconError: return QMessageBox::Critical;
    case mbIconQuestion: return QMessageBox::Question;
    case mbIconWarning: return QMessageBox::Warning;
    case mbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

std::string ApplicationTitle()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return {};
    return QGuiApplication::applicationDisplayName().toStdString();
}

int ApplicationMessageBox(std::string_view text, std::string_view caption, unsigned flags)
{
    if (Presenter().MessageBox)
        return Presenter().MessageBox(std::string(caption), std::string(text), flags);
    if (!HaveWidgetApplication()) {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
            static_cast<int>(text.size()), text.data());
        return 0;
    }

    QMessageBox box(IconOf(flags), ToQString(caption), DialogText(text), QMessageBox::NoButton,
        QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // The box is as wide as its text needs; a short text would leave too
    // narrow a title bar for the caption, which window managers then cut.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int width = box.fontMetrics().horizontalAdvance(ToQString(caption)) + CaptionBarExtra;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    const std::vector<TButton> buttons = ButtonsOf(flags);
    for (const TButton& b : buttons)
        box.addButton(b.Button);
    const std::size_t defaultIndex = (flags & mbDefButtonMask) >> 8;
    box.setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0].Button);
    // Closing the box counts as Cancel where there is one, as No in a yes/no
    // box and as OK in a box with OK alone.
    for (const TButton& b : buttons)
        if (b.Result == idCancel || (b.Result == idNo && buttons.size() == 2) || buttons.size() == 1)
            box.setEscapeButton(b.Button);

    const int pressed = box.exec();
    for (const TButton& b : buttons)
        if (static_cast<int>(b.Button) == pressed)
            return b.Result;
    return idCancel;
}

bool InputQuery(std::string_view caption, std::string_view prompt, std::string& value)
{
    if (Presenter().InputQuery)
        return Presenter().InputQuery(std::string(caption), std::string(prompt), value);
    if (!HaveWidgetApplication())
        return false;

    bool ok = false;
    const QString result = QInputDialog::getText(QApplication::activeWindow(), ToQString(caption),
        DialogText(prompt), QLineEdit::Normal, ToQString(value), &ok);
    if (ok)
        value = result.toStdString();
    return ok;
}

TDialogPresenter SetDialogPresenter(TDialogPresenter presenter)
{
    return std::exchange(Presenter(), std::move(presenter));
}

} // namespace nocteva
