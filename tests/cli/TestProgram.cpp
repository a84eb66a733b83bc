// The command-line tests run the tool as a process from a core application;
// the tool inherits the sandbox (settings store, home, temporary folder).

#include "tests/support/TestMain.h"

namespace {

const nocteva::test::TTestProgram kProgram(nocteva::test::TApplicationKind::Core);

} // namespace
