#pragma once

#include <climits>

namespace platform {

/// Whole-number arithmetic for counters the player keeps (coins, opened levels, tries): at the
/// ends of an int the result stops there instead of wrapping to the other sign, so a balance
/// near the limit that earns more stays the largest balance rather than turning into a debt.
inline int saturatingAdd(int a, int b) {
    int result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? INT_MAX : INT_MIN;
    }
    return result;
}

inline int saturatingSub(int a, int b) {
    int result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return b < 0 ? INT_MAX : INT_MIN;
    }
    return result;
}

}  // namespace platform
