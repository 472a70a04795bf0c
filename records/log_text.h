// The uninstall log's text: the lines as written, the lines as read, and their meaning.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "records/uninstall_log_entry.h"

inline constexpr char LogByteOrderMark[2] = {'\xFF', '\xFE'};

// The six header lines, each with "// " and CR LF.
std::vector<std::wstring> LogHeaderLines(const std::wstring& productTitle,
                                         const std::wstring& earlierProduct,
                                         const std::wstring& installFolder,
                                         const std::wstring& shortcutFolder);

// The folders a log records after its six header lines, each on a comment line of its own
// ("// Samples Path : C:\Users\Public\Desktop\Veltrano Examples"): the installation folders of
// the earlier installations it merged, the samples folders, and the per-user folders of every
// account that installed. A reader of the six header lines alone passes over them.
struct RecordedPlaces {
    std::vector<std::wstring> earlierInstallFolders;
    std::vector<std::wstring> samplesFolders;
    // The maker's folder in the account's roaming application data.
    std::vector<std::wstring> userDataFolders;
    std::vector<std::wstring> userDesktops;
    // The account's Start menu Programs folder.
    std::vector<std::wstring> userProgramFolders;
};

// Adds folder to list unless it is empty or already there (case ignored).
void AddPlace(std::vector<std::wstring>& list, const std::wstring& folder);

// Adds every folder of from to the list of its kind in into.
void AddPlaces(RecordedPlaces& into, const RecordedPlaces& from);

// The comment lines of places, each with "// " and CR LF, in the order of the struct's lists.
std::vector<std::wstring> LogPlaceLines(const RecordedPlaces& places);

// "HKEY_LOCAL_MACHINE\Software\...\Uninstall\" and the product's key name.
std::wstring UninstallKeyText(const std::wstring& keyName);

// One entry line with CR LF; keyName names the product's Uninstall key.
std::wstring LogEntryLine(std::size_t index, const UninstallLogEntry& entry,
                          const std::wstring& keyName);

// The line's UTF-16LE bytes.
std::string Utf16LeBytes(const std::wstring& text);

// Hands the byte-order mark and then every line to write, one call each, going on after a
// failed call; true when every call succeeded.
bool WriteLogBytes(const std::vector<std::wstring>& lines,
                   const std::function<bool(const std::string& bytes)>& write);

// Cuts a log file's bytes into lines: UTF-16LE after FF FE, else ANSI text given to decode.
class LogLineSplitter {
public:
    // Bytes read into buffer; 0 at the end of the file, negative after a read error.
    using Read = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;
    using DecodeAnsi = std::function<std::wstring(const std::string& bytes)>;

    // Longer lines are not the writer's: reading ends there.
    static constexpr std::size_t MaxLineBytes = 1024;

    LogLineSplitter(Read read, DecodeAnsi decodeAnsi);

    // The next line with its terminator; false at the end, after a read error, or at a
    // line longer than MaxLineBytes.
    bool Next(std::wstring& line);

private:
    bool Fill();
    bool NextByte(char& byte);

    Read read_;
    DecodeAnsi decodeAnsi_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t size_ = 0;
    bool started_ = false;
    bool utf16_ = false;
    bool finished_ = false;
};

// What an earlier log holds; the folders as written, not yet tested for existence.
struct LoadedLog {
    int version = 0;
    std::wstring earlierProduct;
    std::optional<std::wstring> installFolder;
    std::optional<std::wstring> startMenuFolder;
    RecordedPlaces places;
    std::list<UninstallLogEntry> entries;
};

// Interprets the lines of a log one by one, as read and in order.
class LogParser {
public:
    // False when the line departs from the format and reading must stop; a control character
    // other than the trailing CR LF departs from it.
    bool Take(std::wstring line);

    LoadedLog log;

private:
    bool TakeComment(std::wstring text);
    int counter_ = 0;
};

// An entry line's fields; none when the line is not a well-formed entry line or holds a
// control character.
std::optional<UninstallLogEntry> ParseEntryLine(const std::wstring& line);
