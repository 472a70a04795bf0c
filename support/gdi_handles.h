// The owning handle types of GDI and the window manager's icons.
#pragma once

#include <windows.h>

#include "support/unique_any.h"

namespace cv {

namespace detail {
inline void destroy_icon(HICON icon) noexcept { ::DestroyIcon(icon); }
inline void delete_bitmap(HBITMAP bitmap) noexcept { ::DeleteObject(bitmap); }
}  // namespace detail

using unique_hicon = unique_null<HICON, &detail::destroy_icon>;
using unique_hbitmap = unique_null<HBITMAP, &detail::delete_bitmap>;

}  // namespace cv
