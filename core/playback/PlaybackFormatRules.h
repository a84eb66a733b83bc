#pragma once
// The lengths of the binary values the sequences write (text sequences'
// fonts, the particle-wave configuration), for the readers that walk the
// byte format without classes. Registered with the playback classes; kept in
// a header of its own so that the byte-format fuzz targets, which build
// without Qt, register the same rules.

#include "core/graphics/GraphicsFormatRules.h"
#include "core/model/ModelFormatRules.h"
#include "core/persistence/ByteFormatScanner.h"

namespace nocteva {

inline void RegisterPlaybackFormatRules()
{
    RegisterBinaryLength("FontSize", 4);
    RegisterBinaryLength("FontStyles", 1);
    // wave configurations
    RegisterBinaryLength("Waves", 252);
    RegisterBinaryLength("Angle", 12);
    RegisterBinaryLength("Rot", 12);
    RegisterBinaryLength("SinMagicParams", 64);
    RegisterBinaryLength("SinMagicParams2", 64);
}

// Every layer's rules, for programs that read files without registering the
// classes (the fuzz targets).
inline void RegisterAllFormatRules()
{
    RegisterModelFormatRules();
    RegisterGraphicsFormatRules();
    RegisterPlaybackFormatRules();
}

} // namespace nocteva
