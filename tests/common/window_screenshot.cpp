// Saves the client area of a window as a PNG file through GDI+.
#include "tests/common/window_screenshot.h"

#include <gdiplus.h>

#include <algorithm>
#include <utility>

#include "support/unique_any.h"

namespace test {

namespace {

using unique_bitmap = cv::unique_null<HBITMAP, &::DeleteObject>;
using unique_dc = cv::unique_null<HDC, &::DeleteDC>;

// The PNG encoder of GDI+: {557CF406-1A04-11D3-9A73-0000F81EF32E}.
const CLSID PngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

// Pairs GdiplusStartup with GdiplusShutdown for one scope; shutdown runs only when startup
// returned Ok, and it uses the token that startup handed out.
class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession() {
        if (ok_) Gdiplus::GdiplusShutdown(token_);
    }
    bool ok() const { return ok_; }

private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

// Invalidates, erases and at once repaints the window, its frame and its children, then dispatches
// this thread's messages for 20 rounds 25 ms apart (about half a second), so paints that arrive
// later are handled too.
void Paint(HWND window) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    MSG message;
    for (int round = 0; round < 20; ++round) {
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(25);
    }
}

// The client area as the window's surface holds it, children included, or null. The caption is
// left out: on a bare X server no window manager draws it.
unique_bitmap CaptureBitmap(HWND window, RECT& client, bool repaint) {
    // Only SaveWindowPng asks for a repaint; CaptureClient takes what the screen already holds.
    if (repaint) Paint(window);
    ::GetClientRect(window, &client);
    HDC windowDc = ::GetDC(window);
    unique_dc memory(::CreateCompatibleDC(windowDc));
    // The client rectangle starts at 0,0, so right and bottom are width and height; the bitmap is
    // made to match the window DC, because one matching the fresh memory DC would be monochrome.
    unique_bitmap bitmap(::CreateCompatibleBitmap(windowDc, client.right, client.bottom));
    // BitBlt draws into whatever bitmap the memory DC holds; putting previous back afterwards
    // leaves the bitmap free for GetDIBits and for deletion.
    HGDIOBJ previous = ::SelectObject(memory.get(), bitmap.get());
    const BOOL copied = ::BitBlt(memory.get(), 0, 0, client.right, client.bottom, windowDc, 0, 0, SRCCOPY);
    ::SelectObject(memory.get(), previous);
    ::ReleaseDC(window, windowDc);
    if (!copied) bitmap.reset();
    return bitmap;
}

}  // namespace

// Clamps area to the captured size and counts the pixels whose low 24 bits are not white. A 10 by
// 10 area lying fully inside with 25 coloured pixels gives 0.25; an area wholly outside counts
// nothing and gives 0.0 instead of dividing by zero.
double ClientPixels::NonWhiteShare(const RECT& area) const {
    int counted = 0;
    int coloured = 0;
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, height); ++y) {
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, width); ++x) {
            ++counted;
            if ((pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != RGB(255, 255, 255)) ++coloured;
        }
    }
    return counted ? static_cast<double>(coloured) / counted : 0.0;
}

ClientPixels CaptureClient(HWND window) {
    RECT client{};
    const unique_bitmap bitmap = CaptureBitmap(window, client, false);
    ClientPixels shot;
    if (!bitmap) return shot;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = client.right;
    format.bmiHeader.biHeight = -client.bottom;  // top-down rows
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // One 32-bit COLORREF per pixel, so rows carry no padding and pixel x of row y sits at y *
    // width + x, as NonWhiteShare reads it.
    std::vector<COLORREF> bgr(static_cast<size_t>(client.right) * client.bottom);
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap.get(), 0, client.bottom, bgr.data(), &format, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    // A partial copy returns the shot still 0 by 0, because width and height are set only after
    // this check.
    if (rows != client.bottom) return shot;
    // A 32-bit DIB holds blue in the low byte, COLORREF red.
    for (COLORREF& pixel : bgr) pixel = RGB(GetBValue(pixel), GetGValue(pixel), GetRValue(pixel));
    shot.width = client.right;
    shot.height = client.bottom;
    shot.pixels = std::move(bgr);
    return shot;
}

bool SaveWindowPng(HWND window, const std::wstring& path) {
    RECT client{};
    const unique_bitmap bitmap = CaptureBitmap(window, client, true);
    if (!bitmap) return false;

    // The session is declared before image, so image is destroyed before GDI+ shuts down.
    GdiplusSession session;
    if (!session.ok()) return false;
    Gdiplus::Bitmap image(bitmap.get(), nullptr);
    // Saves with the PNG encoder's CLSID and no encoder parameters; any status other than Ok gives
    // false.
    return image.Save(path.c_str(), &PngEncoder, nullptr) == Gdiplus::Ok;
}

}  // namespace test
