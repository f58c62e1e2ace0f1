#pragma once
// Test helper: the run-time error number a callable raises, 0 when none.

#include "platform/runtime/errors.h"

namespace rt_test {

template <class F>
int error_of(F&& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace rt_test
