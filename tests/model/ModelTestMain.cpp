// The model tests run in a sandbox of their own; a GUI application
// (offscreen) lets embedded fonts install.

#include "core/model/ModelClasses.h"
#include "tests/support/SandboxTestMain.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    return nocteva::test::RunTestsInSandbox<QGuiApplication>(argc, argv, "model",
                                                             [] { nocteva::RegisterModelClasses(); });
}
