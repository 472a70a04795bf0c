// Where the next run finds the journal of a run that ended: the path of the run's private folder,
// kept in a key of the installer's own in HKEY_LOCAL_MACHINE, which only administrators can
// write and every administrator's run reads, whatever their temporary folder.
#pragma once

#include <optional>
#include <string>

// The folder recorded for the product keyName, if any. Throws std::system_error.
std::optional<std::wstring> JournalPlaceOf(const std::wstring& keyName);

// Deletes the record, then its key when nothing else is left in it.
void ForgetJournalPlace(const std::wstring& keyName) noexcept;

// The record of one run's folder, durable before the folder is made and forgotten when the
// run ends, after the folder is gone.
class JournalPlace {
public:
    // Throws std::system_error: a run that could not be found again must not change anything.
    JournalPlace(std::wstring keyName, const std::wstring& folder);
    ~JournalPlace() { ForgetJournalPlace(keyName_); }
    JournalPlace(const JournalPlace&) = delete;
    JournalPlace& operator=(const JournalPlace&) = delete;

    // The folder turned out to be elsewhere than its name said (a link on its way).
    void Moved(const std::wstring& folder);

private:
    std::wstring keyName_;
};
