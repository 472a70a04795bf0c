// How far a removal got, kept in the product's Uninstall entry: the entry goes last, so a run
// that ended at any instant leaves it there for the next run to read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CRemovalMark {
public:
    // entryKey: the product's Uninstall entry under HKEY_LOCAL_MACHINE, empty when the log
    // records none (nothing is kept then); logWritten: the last-write time of the log being
    // removed. A mark made for another log, one an installation wrote since, counts for nothing.
    CRemovalMark(std::wstring entryKey, std::uint64_t logWritten);

    // Whether a removal of this log began, and whether it got past the product's own
    // unregistration, whose program may be gone now.
    bool Started() const;
    bool Unregistered() const;

    // Each mark is on the disk when it returns; an entry that is gone takes none. Failures throw
    // std::system_error.
    void Start();
    void SetUnregistered();
    // Made just before the log is deleted: only the program, the folders that hold it and the
    // entry remain then, and the folders are known from the log alone.
    void SetLeftToRemove(const std::vector<std::wstring>& folders);

private:
    bool Holds(const wchar_t* value) const;
    void Write(const wchar_t* value, DWORD type, const void* data, DWORD size) const;

    std::wstring entryKey_;
    std::uint64_t logWritten_;
};

// What a removal that deleted its log left to remove after the program: the folders that hold
// it. None when no removal got that far.
std::optional<std::vector<std::wstring>> LeftToRemove(const std::wstring& entryKey);
