// The playback tests run in a sandbox of their own, with a widget application
// on the offscreen platform, the English texts and every persisted class
// registered, as the programs start.

#include "core/playback/PlaybackClasses.h"
#include "core/translation/Dictionary.h"
#include "tests/support/SandboxTestMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return nocteva::test::RunTestsInSandbox<QApplication>(argc, argv, "playback", [] {
        nocteva::InitializeTranslation();
        nocteva::RegisterAllClasses();
    });
}
