/*
 * Fills in the system's reason for a stream failure and builds the list index error message.
 */
#include "core/platform/Exceptions.h"

#include <cctype>
#include <cstring>

namespace nocteva {

void EStreamError::SetCause(int errorNumber)
{
    FCauseNumber = errorNumber;
    FCause = std::strerror(errorNumber);
    // Lowercases only the first character of the system's text.
    if (!FCause.empty())
        FCause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(FCause[0])));
}

EListError EListError::IndexOutOfBounds(std::int64_t index)
{
    return EListError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace nocteva
