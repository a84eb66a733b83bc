#pragma once
// The lengths of the binary values this layer writes (a B-spline's points,
// 8 bytes each after their "Count"), for the readers that walk the byte
// format without classes. Registered with the graphics classes; kept in a
// header of its own so that the byte-format fuzz targets, which build
// without Qt, register the same rules.

#include "core/persistence/ByteFormatScanner.h"

namespace nocteva {

inline void RegisterGraphicsFormatRules()
{
    RegisterBinaryLengthFrom("Points", "Count", 8);
}

} // namespace nocteva
