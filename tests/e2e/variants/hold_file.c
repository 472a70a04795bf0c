/* Holds the file named on its command line open until it is ended; sets the event
   "e2e_hold_file_ready" once the file is held. Without sharing by default; with "readers" as a
   second argument it only reads and lets others read and write, but not delete, rename or
   move it. */
#include <windows.h>
#include <shellapi.h>

int main(void) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 2 || count > 3) return 2;
    const BOOL readers = count == 3 && lstrcmpW(arguments[2], L"readers") == 0;
    if (count == 3 && !readers) return 2;
    const DWORD access = readers ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const DWORD share = readers ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    /* The exit code says why the file could not be held: 100 and the system error code. */
    if (CreateFileW(arguments[1], access, share, NULL, OPEN_EXISTING, 0, NULL) == INVALID_HANDLE_VALUE)
        return 100 + (int)GetLastError();
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"e2e_hold_file_ready");
    if (ready) SetEvent(ready);
    Sleep(INFINITE);
    return 0;
}
