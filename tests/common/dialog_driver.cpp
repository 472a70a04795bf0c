// Drives the dialogs of the test's user-interface thread from a second thread, as a user would.
#include "tests/common/dialog_driver.h"

#include <commctrl.h>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/handles.h"
#include "tests/common/window_text.h"

namespace test {

namespace {

// Names longer than 63 characters are cut. The classes compared here ("#32770" and the control
// classes) are shorter.
std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

// Keeps the windows of the dialog class and returns TRUE, so the enumeration goes on through every
// window of the thread.
BOOL CALLBACK CollectDialog(HWND window, LPARAM found) {
    if (ClassName(window) == L"#32770") reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

// EnumThreadWindows lists only non-child windows of that thread. Dialogs embedded as children,
// such as wizard pages, are not listed; VisibleChildDialog finds those.
std::vector<HWND> ThreadDialogs(DWORD thread) {
    std::vector<HWND> dialogs;
    ::EnumThreadWindows(thread, &CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

// This state is shared with FindClass through the LPARAM. found stays null when no descendant
// matches.
struct DescendantSearch {
    const std::wstring* className;
    HWND found;
};

// Class names compare without regard to case. Returning FALSE stops EnumChildWindows at the first
// match.
BOOL CALLBACK FindClass(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<DescendantSearch*>(parameter);
    if (::lstrcmpiW(ClassName(window).c_str(), search->className->c_str()) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

// The query and the buffer that a tree fills, in the memory of the tree's process.
struct ItemQuery {
    // The item comes first, so its address is the address of the whole block, both here and in the
    // copy in the tree's process. Because the label sits in the same block, one write and one read
    // move both.
    TVITEMW item;
    wchar_t label[MAX_PATH];
};

// Owns a block committed in another process and frees it on destruction. The process handle is
// borrowed and must stay open longer than the object.
class RemoteMemory {
public:
    RemoteMemory(HANDLE process, size_t size)
        : process_(process), address_(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {
        if (!address_) throw std::runtime_error("no memory in the tree's process");
    }
    ~RemoteMemory() { ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;
    void* get() const { return address_; }

private:
    HANDLE process_;
    void* address_;
};

// The tree reads the TVITEMW pointer of TVM_GETITEMW in its own address space, so for another
// process the query is copied there and read back.
std::wstring TreeItemLabel(HWND tree, HTREEITEM item) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(tree, &owner);
    ItemQuery query{};
    query.item.mask = TVIF_TEXT;
    query.item.hItem = item;
    query.item.cchTextMax = MAX_PATH;
    if (owner == ::GetCurrentProcessId()) {
        // It fills the buffer while this thread waits.
        query.item.pszText = query.label;
        ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query.item));
        return query.label;
    }
    // A tree of another process reads and writes only its own memory.
    const cv::unique_handle process(
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, owner));
    if (!process) throw std::runtime_error("the tree's process cannot be opened");
    const RemoteMemory remote(process.get(), sizeof query);
    // The remote address of the label is computed from the remote base pointer without
    // dereferencing it. The local copy written next therefore gives the tree a pointer into its
    // own memory.
    query.item.pszText = static_cast<ItemQuery*>(remote.get())->label;
    if (!::WriteProcessMemory(process.get(), remote.get(), &query, sizeof query, nullptr))
        throw std::runtime_error("the tree's process cannot be written");
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.get()));
    if (!::ReadProcessMemory(process.get(), remote.get(), &query, sizeof query, nullptr))
        throw std::runtime_error("the tree's process cannot be read");
    // Ends the text even if the label filled the whole buffer, before it is made into a string.
    query.label[MAX_PATH - 1] = L'\0';
    return query.label;
}

// The first call measures the UTF-8 length and the second writes the bytes. An empty text gives
// size 0 and an empty string.
std::string Utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// Turns a missing control into an exception that names the id, so a wrong id fails the test
// instead of sending messages to a null window.
HWND Item(HWND dialog, int id) {
    HWND item = ::GetDlgItem(dialog, id);
    if (!item) throw std::runtime_error("dialog control " + std::to_string(id) + " not found");
    return item;
}

}  // namespace

// The body runs on the calling thread, and that thread's id becomes the driver's user-interface
// thread. The script polls and posts from the worker thread.
void DialogDriver::Run(const std::function<void()>& body, const std::function<void(DialogDriver&)>& script) {
    DialogDriver driver(::GetCurrentThreadId());
    std::atomic<bool> bodyDone{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        // A script that returns normally gives the body 60 seconds to end; a script that throws
        // cancels at once. CancelAll then repeats every 100 ms until the body ends, so dialogs
        // that open later are closed too.
        DWORD grace = 60000;
        try {
            script(driver);
        } catch (...) {
            failure = std::current_exception();
            grace = 0;
        }
        // A script that returned early (a failed ASSERT) leaves its dialog open: close it
        // rather than let the test hang until ctest kills it.
        const DWORD start = ::GetTickCount();
        // Unsigned DWORD subtraction stays right when the tick counter wraps: a start of
        // 0xFFFFFF00 and a current count of 0x100 give 0x200.
        while (!bodyDone) {
            if (::GetTickCount() - start >= grace) driver.CancelAll();
            ::Sleep(100);
        }
    });
    // The worker captures locals of this frame by reference, so it is joined on both paths. If the
    // body throws, its exception wins over the script's failure.
    try {
        body();
    } catch (...) {
        bodyDone = true;
        worker.join();
        throw;
    }
    bodyDone = true;
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

// Polls every 20 ms. Passing other lets a caller wait for a second dialog while the first is still
// open. The do-loop checks at least once, even with timeoutMs 0.
HWND DialogDriver::WaitForDialog(const std::wstring& caption, HWND other, DWORD timeoutMs) const {
    const DWORD start = ::GetTickCount();
    do {
        for (HWND window : ThreadDialogs(m_uiThread)) {
            if (window != other && ::IsWindowVisible(window) && (caption.empty() || WindowText(window) == caption))
                return window;
        }
        ::Sleep(20);
    } while (::GetTickCount() - start < timeoutMs);
    throw std::runtime_error("no dialog appeared");
}

// Walks only the direct children, in z-order, and returns the first visible one of the dialog
// class, so hidden wizard pages are skipped.
HWND DialogDriver::VisibleChildDialog(HWND dialog) const {
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::IsWindowVisible(child) && ClassName(child) == L"#32770") return child;
    }
    return nullptr;
}

// Returns at once when the window is already gone.
void DialogDriver::WaitUntilGone(HWND window, DWORD timeoutMs) const {
    const DWORD start = ::GetTickCount();
    while (::IsWindow(window)) {
        if (::GetTickCount() - start >= timeoutMs) throw std::runtime_error("the dialog stayed open");
        ::Sleep(20);
    }
}

// Posting returns before the dialog handles the click, so a click that opens a modal dialog does
// not block the driver. The lParam carries the button's handle, as a real notification does.
void DialogDriver::Press(HWND dialog, int id) const {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

void DialogDriver::PressKey(UINT virtualKey) const {
    HWND target = Focus();
    if (!target) throw std::runtime_error("no window has the focus");
    // Key lParam: bits 0-15 hold the repeat count 1 and bits 16-23 the scan code. The key-up adds
    // bit 30 (the key was down) and bit 31 (released). For VK_RETURN with scan code 0x1C this
    // gives 0x001C0001 and 0xC01C0001.
    const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    ::PostMessageW(target, WM_KEYDOWN, virtualKey, scan | 1);
    ::PostMessageW(target, WM_KEYUP, virtualKey, scan | 1 | (1u << 30) | (1u << 31));
}

std::wstring DialogDriver::Text(HWND dialog, int id) const { return WindowText(Item(dialog, id)); }

std::wstring DialogDriver::Text(HWND control) const { return WindowText(control); }

void DialogDriver::SetText(HWND dialog, int id, const std::wstring& text) const { SetText(Item(dialog, id), text); }

// The message is sent, not posted, so the control holds the text on return and the string's
// pointer stays valid for the call.
void DialogDriver::SetText(HWND control, const std::wstring& text) const {
    ::SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void DialogDriver::WaitForText(HWND dialog, int id, const std::wstring& text, DWORD timeoutMs) const {
    WaitForText(Item(dialog, id), text, timeoutMs);
}

void DialogDriver::WaitForText(HWND control, const std::wstring& text, DWORD timeoutMs) const {
    const DWORD start = ::GetTickCount();
    // Rereads the text every 20 ms. The error reports the last text shown, converted to UTF-8
    // because runtime_error takes narrow text.
    for (std::wstring shown = WindowText(control); shown != text; shown = WindowText(control)) {
        if (::GetTickCount() - start >= timeoutMs)
            throw std::runtime_error("the control shows \"" + Utf8(shown) + "\", not \"" + Utf8(text) + "\"");
        ::Sleep(20);
    }
}

HWND DialogDriver::FindDescendant(HWND window, const std::wstring& className) const {
    DescendantSearch search = {&className, nullptr};
    ::EnumChildWindows(window, &FindClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// TVGN_CARET asks for the selected item; null means none is selected.
std::wstring DialogDriver::SelectedTreeItem(HWND tree) const {
    const auto selected = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    return selected ? TreeItemLabel(tree, selected) : std::wstring();
}

void DialogDriver::SelectTreeRoot(HWND tree) const {
    const auto root = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    if (!root) throw std::runtime_error("the tree is empty");
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
}

void DialogDriver::SelectTreeChild(HWND tree, const std::wstring& label) const {
    const auto parent = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!parent) throw std::runtime_error("the tree has no selected item");
    ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    auto child = reinterpret_cast<HTREEITEM>(
        ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
    for (; child; child = reinterpret_cast<HTREEITEM>(
                      ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)))) {
        if (TreeItemLabel(tree, child) == label) {
            ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));
            return;
        }
    }
    throw std::runtime_error("the selected tree item has no such child");
}

bool DialogDriver::IsChecked(HWND dialog, int id) const {
    return ::SendMessageW(Item(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Up to three clicks. For an automatic three-state box, going from checked to unchecked passes
// through the indeterminate state and takes two clicks.
void DialogDriver::SetChecked(HWND dialog, int id, bool checked) const {
    // BM_CLICK runs the button's own click handling: automatic buttons update their group.
    for (int attempt = 0; attempt < 3 && IsChecked(dialog, id) != checked; ++attempt)
        ::SendMessageW(Item(dialog, id), BM_CLICK, 0, 0);
    if (IsChecked(dialog, id) != checked) throw std::runtime_error("the button kept its state");
}

// GetGUIThreadInfo reports another thread's focus, which GetFocus cannot do. Null when the query
// fails or no window has the focus.
HWND DialogDriver::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(m_uiThread, &info) ? info.hwndFocus : nullptr;
}

bool DialogDriver::WaitForFocus(HWND control, DWORD timeoutMs) const {
    const DWORD start = ::GetTickCount();
    while (Focus() != control) {
        if (::GetTickCount() - start >= timeoutMs) return false;
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        // The control's root window is brought to the foreground only when the thread has no
        // active window. Polling goes on until the focus arrives or the time runs out.
        if (::GetGUIThreadInfo(m_uiThread, &info) && !info.hwndActive)
            ::SetForegroundWindow(::GetAncestor(control, GA_ROOT));
        ::Sleep(20);
    }
    return true;
}

void DialogDriver::CancelAll() const {
    // IDCANCEL with a zero notification code acts like the Cancel button. Posting does not wait
    // for dialogs in modal loops, and only the thread's non-child dialogs receive it.
    for (HWND window : ThreadDialogs(m_uiThread)) ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace test
