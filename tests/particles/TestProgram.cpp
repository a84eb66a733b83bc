// The particle tests need no window: a core application, with the classes a
// stored wave configuration is read with registered as the programs do.

#include "core/particles/WaveConfig.h"
#include "tests/support/TestMain.h"

namespace {

const nocteva::test::TTestProgram kProgram(nocteva::test::TApplicationKind::Core, [] {
    nocteva::RegisterReflectionObjectsClasses();
    nocteva::RegisterParticlesClasses();
});

} // namespace
