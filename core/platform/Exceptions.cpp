#include "core/platform/Exceptions.h"

namespace nocteva {

EListError EListError::IndexOutOfBounds(std::int64_t index)
{
    return EListError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace nocteva
