#pragma once
// The lengths of the binary values this layer writes (media, embedded fonts,
// the media list), for the readers that walk the byte format without
// classes. Registered with the model's classes; kept in a header of its own
// so that the byte-format fuzz targets, which build without Qt, register the
// same rules.

#include "core/persistence/ByteFormatScanner.h"

namespace nocteva {

inline void RegisterModelFormatRules()
{
    RegisterBinaryLength("FileSize", 4);
    RegisterBinaryLength("FileDate", 8);
    RegisterBinaryLength("LastMediaId", 4);
    RegisterBinaryLength("IsEmbedded", 4);
    RegisterBinaryLength("DataSize", 4);
    RegisterBinaryLengthFrom("FontData", "DataSize");
}

} // namespace nocteva
