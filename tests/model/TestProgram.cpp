// The model tests need a GUI application (embedded fonts install into it) and
// the model's classes registered.

#include "core/model/ModelClasses.h"
#include "tests/support/TestMain.h"

namespace {

const nocteva::test::TTestProgram kProgram(nocteva::test::TApplicationKind::Gui,
                                           [] { nocteva::RegisterModelClasses(); });

} // namespace
