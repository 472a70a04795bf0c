/* What another user would put in place of the installed product: it leaves the mark
   "C:\planted_program_ran" and answers as the product does when it registered itself. */
#include <windows.h>

int main(void) {
    HANDLE mark = CreateFileW(L"C:\\planted_program_ran", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
    return -10;
}
