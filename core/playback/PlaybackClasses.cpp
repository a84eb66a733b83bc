/*
 * Lists the playback engine's persisted sequence classes and registers them. It also registers the
 * particle-wave configuration classes and the byte-format lengths of their binary values.
 * RegisterAllClasses registers the model, graphics and playback classes, in that order.
 */
#include "core/playback/PlaybackClasses.h"

#include "core/graphics/GraphicObjects.h"
#include "core/model/ModelClasses.h"
#include "core/particles/WaveConfig.h"
#include "core/playback/PlaybackFormatRules.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/TransitionSequences.h"

namespace nocteva {

const std::vector<const TReflectiveClass*>& PlaybackClasses()
{
    // Built once on first call. Each class defined in ScreenSaverSequences comes after the class
    // it derives from.
    static const std::vector<const TReflectiveClass*> classes{
        &TScreenSaverSequence::StaticClass(),   &TMediaSequence::StaticClass(),
        &TBlendableSequence::StaticClass(),     &TBaseSlideSequence::StaticClass(),
        &TSlideSequence::StaticClass(),         &TLogoSequence::StaticClass(),
        &TTextSequence::StaticClass(),          &TScrollTextSequence::StaticClass(),
        &TFlyingTextSequence::StaticClass(),    &TMovieSequence::StaticClass(),
        &TPSSSWaveSequence::StaticClass(),      &TTransitionSequence::StaticClass(),
        &TBaseAlphaBlendSequence::StaticClass(), &TAlphaBlendSequence::StaticClass(),
        &TBaseTileBlendSequence::StaticClass(), &TShutterBlendSequence::StaticClass(),
        &TTileBlendSequence::StaticClass(),     &TScrollTransitionSequence::StaticClass(),
        &TPauseSequence::StaticClass(),         &TEmptyPageSequence::StaticClass(),
    };
    return classes;
}

void RegisterPlaybackClasses()
{
    for (const TReflectiveClass* cls : PlaybackClasses())
        RegisterReflectiveClass(*cls);
    // The particle-wave sequence's configuration.
    RegisterParticlesClasses();
    // Adds the lengths of the font and wave binary values, so the byte-format readers can step
    // over them.
    RegisterPlaybackFormatRules();
}

void RegisterAllClasses()
{
    RegisterModelClasses();
    RegisterGraphicsClasses();
    RegisterPlaybackClasses();
}

} // namespace nocteva
