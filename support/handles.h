// The owning handle types of the kernel, the registry, the loader and COM.
#pragma once

#include <windows.h>
#include <objbase.h>

#include "support/unique_any.h"

namespace cv {

namespace detail {
struct file_handle_traits {
    using type = HANDLE;
    static type invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(type value) noexcept { ::CloseHandle(value); }
};
struct find_handle_traits {
    using type = HANDLE;
    static type invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(type value) noexcept { ::FindClose(value); }
};
inline void free_local(HLOCAL memory) noexcept { ::LocalFree(memory); }
template <typename T>
void free_task_memory(T memory) noexcept { ::CoTaskMemFree(memory); }
inline void leave_apartment(bool) noexcept { ::CoUninitialize(); }
}  // namespace detail

using unique_handle = unique_null<HANDLE, &::CloseHandle>;           // events, mutexes, processes
using unique_file = unique_any<detail::file_handle_traits>;          // CreateFileW results
using unique_find = unique_any<detail::find_handle_traits>;          // FindFirstFileW results
using unique_hkey = unique_null<HKEY, &::RegCloseKey>;
using unique_module = unique_null<HMODULE, &::FreeLibrary>;
using unique_local = unique_null<HLOCAL, &detail::free_local>;
// Memory the shell or COM allocated for the caller: item-id lists, path strings.
template <typename T>
using unique_task_memory = unique_null<T, &detail::free_task_memory<T>>;
// Holds true when CoInitialize succeeded on this thread, so that CoUninitialize is due.
using unique_com_apartment = unique_null<bool, &detail::leave_apartment>;

}  // namespace cv
