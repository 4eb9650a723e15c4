#pragma once
// The fixed settings the DAV-family records are written with.
#include "platform/format/format.h"

namespace dav {

// The Brazilian settings ("dd/mm/yyyy", "," for decimals) whatever the process's settings say:
// dates given as text and stored mirrors must read the same on every machine.
inline const plat::FormatSettings& Brasil() {
    static const plat::FormatSettings settings;
    return settings;
}

} // namespace dav
