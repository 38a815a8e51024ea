// Options 6 and 11 and on/off values, as every camera source reads them.
#pragma once

#include "nimbrel/nimbrel.h"

namespace nimbrel {

inline bool IsFlag(int value) {
    return value == 0 || value == 1;
}

// get_Option of a camera whose bit depth and trigger mode are these.
inline HRESULT ReadOption(unsigned option, bool highBitDepth, bool triggerMode, int* value) {
    switch (option) {
        case NIMBREL_OPTION_BITDEPTH:
            *value = highBitDepth ? 1 : 0;
            return S_OK;
        case NIMBREL_OPTION_TRIGGER:
            *value = triggerMode ? 1 : 0;
            return S_OK;
        default:
            return E_INVALIDARG;
    }
}

}  // namespace nimbrel
