// The playback tests need a widget application, the English texts and every
// persisted class registered, as the programs start.

#include "core/playback/PlaybackClasses.h"
#include "core/translation/Dictionary.h"
#include "tests/support/TestMain.h"

namespace {

const nocteva::test::TTestProgram kProgram(nocteva::test::TApplicationKind::Widgets, [] {
    nocteva::InitializeTranslation();
    nocteva::RegisterAllClasses();
});

} // namespace
