// A first installation of the demo payload checked file by file, link by link and value by value.
#include "tests/e2e/first_installation_checks.h"

#include <gtest/gtest.h>

#include <shlwapi.h>

#include <cstdio>

#include "release_identity.h"

namespace e2e {

namespace {

// Whether the file system here keeps the not-content-indexed attribute at all.
bool KeepsNotContentIndexed() {
    // Probes with a real file: with 0 as the unique number, GetTempFileNameW picks a free name in
    // the temporary folder and creates the file, so the attribute is set on, and read back from, a
    // file that exists.
    wchar_t name[MAX_PATH] = {};
    ::GetTempFileNameW(TempFolder().c_str(), L"e2e", 0, name);
    ::SetFileAttributesW(name, FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    // Only this one bit is tested. The answer decides whether ExpectOnTheMachine checks the bit on
    // the log or prints a note instead.
    const bool kept = (::GetFileAttributesW(name) & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED) != 0;
    ::DeleteFileW(name);
    return kept;
}

}  // namespace

// Must be built before the host installs: ExpectedLog records Folder entries only for folders
// missing on disk at the moment of each call. The order of the log calls below fixes every entry's
// index in the expected text.
FirstInstallation::FirstInstallation(std::wstring folder, std::wstring menu, bool desktopLink, DWORD language,
                                     const std::wstring& payload)
    : folder_(std::move(folder)),
      menu_(std::move(menu)),
      desktop_(CommonDesktop()),
      desktopLink_(desktopLink),
      language_(language),
      files_(ReadPayloadTable(payload, folder_)),
      log_(folder_, menu_) {
    for (const PayloadFile& file : files_) {
        // Staged files are removed during the run, so they get no log entry here and are skipped
        // again by the checks.
        if (file.kind == cv::temporary) continue;
        // Adds Folder entries for the destination's missing parent folders, each folder once,
        // ahead of the File entry.
        log_.File(file.destination, file.kind);
        // Later entries of the same kind overwrite earlier ones, so the last program and the last
        // uninstaller in the table become the link targets and the registry values.
        if (file.kind == cv::program) program_ = file.destination;
        if (file.kind == cv::uninstaller) uninstaller_ = file.destination;
    }
    // Comes after all files, so menu folders that a file's path already recorded are not recorded
    // twice.
    log_.Folders(menu_);
    log_.Entry(2, -1, true, menu_ + L"\\" CV_PRODUCT_TITLE ".lnk");
    log_.Entry(3, -1, true, menu_ + L"\\Uninstall Veltrano.lnk");
    if (desktopLink_) {
        // The desktop's missing folders are recorded before its link, and only when a desktop link
        // is asked for.
        log_.Folders(desktop_);
        log_.Entry(4, -1, true, desktop_ + L"\\" CV_PRODUCT_TITLE ".lnk");
    }
    // These entries follow the links in this order: the DirectX step, the Uninstall key, then the
    // class-root entry. Each has subtype -1, which LogLine writes as low byte ff.
    log_.Entry(7, -1, true, DirectXText);
    log_.Entry(5, -1, true, L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrano 7");
    log_.Entry(6, -1, true, L"HKEY_CLASSES_ROOT\\...");
}

void FirstInstallation::ExpectOnTheMachine() const {
    // Every payload file at its destination with its CRC-32; the programs read-only.
    for (const PayloadFile& file : files_) {
        if (file.kind == cv::temporary) continue;
        std::uint32_t crc = 0;
        // ASSERT leaves this method at the first unreadable file, so no later check runs. A CRC
        // mismatch only records a failure and the loop goes on.
        ASSERT_TRUE(FileCrc(file.destination, crc)) << file.destination;
        EXPECT_EQ(crc, file.crc) << file.destination;
        const DWORD attributes = ::GetFileAttributesW(file.destination.c_str());
        // Only the program and uninstaller kinds must carry the read-only bit. Every other kept
        // file must lack it.
        const bool readOnly = file.kind == cv::program || file.kind == cv::uninstaller;
        EXPECT_EQ((attributes & FILE_ATTRIBUTE_READONLY) != 0, readOnly) << file.destination;
    }

    // The links, each to its target with the target's folder as working folder.
    struct Link {
        std::wstring link;
        std::wstring target;
    };
    std::vector<Link> links = {{menu_ + L"\\" CV_PRODUCT_TITLE ".lnk", program_},
                               {menu_ + L"\\Uninstall Veltrano.lnk", uninstaller_}};
    const std::wstring desktopLink = desktop_ + L"\\" CV_PRODUCT_TITLE ".lnk";
    // With no desktop link asked for, the link's absence is checked instead of its target.
    if (desktopLink_) links.push_back({desktopLink, program_});
    else EXPECT_FALSE(::PathFileExistsW(desktopLink.c_str())) << "no desktop link was asked for";
    for (const auto& link : links) {
        const auto info = ReadLink(link.link);
        ASSERT_TRUE(info) << link.link;
        EXPECT_EQ(info->target, link.target);
        EXPECT_EQ(info->workingFolder, folder_);
    }

    // The Uninstall key: exactly the twelve values with their types and sizes.
    const std::wstring web = L"https://www.corvenna.example/veltrano";
    // Data is compared as raw bytes. StringData includes the terminating null, so a string value
    // stored without it fails.
    const struct {
        const wchar_t* name;
        DWORD type;
        std::string data;
    } values[] = {
        {L"DisplayName", REG_SZ, StringData(L"" CV_PRODUCT_TITLE)},
        {L"UninstallString", REG_SZ, StringData(uninstaller_)},
        {L"DisplayIcon", REG_SZ, StringData(program_ + L",0")},
        {L"DisplayVersion", REG_SZ, StringData(L"" CV_PRODUCT_VERSION_TEXT)},
        {L"Publisher", REG_SZ, StringData(L"Corvenna")},
        {L"URLInfoAbout", REG_SZ, StringData(web)},
        {L"HelpLink", REG_SZ, StringData(web)},
        {L"URLUpdateInfo", REG_SZ, StringData(web)},
        {L"HelpTelephone", REG_SZ, StringData(L"+33 1 84 60 27 70")},
        {L"NoModify", REG_DWORD, DwordData(1)},
        {L"NoRepair", REG_DWORD, DwordData(1)},
        {L"CvLanguage", REG_DWORD, DwordData(language_)},
    };
    for (const auto& value : values) {
        const auto read = ReadValue(HKEY_LOCAL_MACHINE, UninstallKeyPath, value.name);
        ASSERT_TRUE(read) << value.name;
        EXPECT_EQ(read->type, value.type) << value.name;
        EXPECT_EQ(read->data, value.data) << value.name;
    }
    {
        HKEY key = nullptr;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, UninstallKeyPath, 0, KEY_READ, &key), ERROR_SUCCESS);
        // Counts the key's values so that an extra value fails even when each of the twelve
        // matched.
        DWORD count = 0;
        ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                           nullptr);
        ::RegCloseKey(key);
        EXPECT_EQ(count, 12u);
    }
    // ReadString gives nullopt for a missing or non-REG_SZ value, and nullopt never equals a
    // string, so absence fails here too.
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, MakerKeyPath, L"Veltrano 7 Path"), program_);

    // The product's own registration run left its file type.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L".vtp", L""), L"Veltrano.Project.7");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"Veltrano.Project.7\\shell\\open\\command", L""),
              L"\"" + program_ + L"\" \"%1\"");

    // The log beside the uninstaller, byte for byte, read-only.
    const std::wstring logPath = folder_ + L"\\Uninstall.ulog";
    // ReadUtf16File gives nullopt without the FF FE mark or with an odd size, which never equals
    // the model's text.
    EXPECT_EQ(ReadUtf16File(logPath), log_.Text());
    const DWORD attributes = ::GetFileAttributesW(logPath.c_str());
    // Every bit of the mask must be set; other attribute bits may also be present.
    EXPECT_EQ(attributes & 0x21u, 0x21u);
    if (KeepsNotContentIndexed()) EXPECT_TRUE(attributes & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    else std::printf("note: this Wine does not keep FILE_ATTRIBUTE_NOT_CONTENT_INDEXED; not checked on the log\n");
}

}  // namespace e2e
