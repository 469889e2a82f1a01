#pragma once

// The run-time error number a call raises, 0 when it raises none.

#include "platform/BasicError.h"

namespace zentor::testing {

template <typename Call>
int errorOf(Call call) {
    try {
        call();
    } catch (const BasicError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace zentor::testing
