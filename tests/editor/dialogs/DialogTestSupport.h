#pragma once
// Driving the modal dialogs of the editor in tests: what to do once a
// dialog's own loop runs, and the message boxes it shows.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "core/platform/Dialogs.h"

namespace nocteva::test {

// ACT runs on the active modal window as soon as a modal loop shows one
// (polled, so that it also finds a window opened from inside another).
inline void WhenModal(std::function<void(QWidget& window)> act, QWidget* notThis = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), notThis] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr || window == notThis)
            return;
        timer->stop();
        timer->deleteLater();
        act(*window);
    });
    timer->start();
}

// Records message boxes instead of showing them, while it lives.
class TMessageRecorder {
public:
    struct TMessage {
        std::string Caption, Text;
        unsigned Flags;
    };
    TMessageRecorder()
    {
        FPrevious = SetDialogPresenter({[this](const std::string& caption, const std::string& text, unsigned flags) {
                                            Messages.push_back({caption, text, flags});
                                            return idOK;
                                        },
                                        {}});
    }
    ~TMessageRecorder() { SetDialogPresenter(FPrevious); }
    TMessageRecorder(const TMessageRecorder&) = delete;
    TMessageRecorder& operator=(const TMessageRecorder&) = delete;

    std::vector<TMessage> Messages;

private:
    TDialogPresenter FPrevious;
};

} // namespace nocteva::test
