// The Windows error code that an action throws as std::system_error; ERROR_SUCCESS when it throws none.
#pragma once

#include <windows.h>

#include <functional>
#include <system_error>

namespace test {

inline DWORD ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::system_error& error) {
        return static_cast<DWORD>(error.code().value());
    }
    return ERROR_SUCCESS;
}

}  // namespace test
