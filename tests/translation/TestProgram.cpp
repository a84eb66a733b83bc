// The widget tests of translation run in a widget application whose display
// name is the editor's, the caption of the message boxes.

#include "tests/support/TestMain.h"

#include <QGuiApplication>

namespace {

const nocteva::test::TTestProgram kProgram(nocteva::test::TApplicationKind::Widgets, [] {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("NoctevaEditor"));
});

} // namespace
