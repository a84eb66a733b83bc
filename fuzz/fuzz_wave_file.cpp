// Feeds arbitrary bytes to the wave-file reader, as the editor's wave chooser
// and the particle-wave sequence read .psw files. Damage must end in a
// nocteva::Exception; a crash, a hang or an allocation out of proportion to
// the input is a finding. A file that reads must write back to the same
// configuration and set up and draw a few frames of the effect on small
// rasters (the values are taken as they are, so absurd ones reach the
// arithmetic of the effect and its filters).

#include "core/graphics/RasterPair.h"
#include "core/particles/ParticleWaves.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    nocteva::TWaveConfig config;
    try {
        config.LoadFromWaveBytes(data, size, "input");
    } catch (const nocteva::Exception&) {
        return 0;
    }
    const std::vector<std::uint8_t> written = config.SaveToWaveBytes();
    nocteva::TWaveConfig again;
    again.LoadFromWaveBytes(written.data(), written.size(), "written");
    if (again.SaveToWaveBytes() != written)
        std::abort();

    // Frames cost time in proportion to the particles: a few thousand are
    // enough to reach every path.
    if (config.ParticleCount > 4000)
        return 0;
    nocteva::TRasterPair rasters;
    rasters.SetRasterSize(48, 32);
    rasters.SetDoubleBuffered(true);
    nocteva::TParticleWaves waves;
    waves.LoadConfig(config);
    nocteva::TParticleWaveEffect effect(waves, 48, 32);
    effect.Setup(config, 40, 30);
    for (int frame = 0; frame < 3; ++frame)
        effect.DrawFrame(rasters);
    return 0;
}
