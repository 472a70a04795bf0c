// A first installation onto a machine where another user linked the maker's folder under
// ProgramData, or the product's folder inside it, to a folder of their choice: the installation
// fails before it writes, creates or grants anything there, and rolls back. And a link put in
// place of a folder the installation finished: its rollback never deletes through it.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "support/handles.h"
#include "tests/common/planted_link.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"
#include "tests/e2e/payload_table.h"

namespace {

using namespace e2e;

const std::wstring Victim = L"C:\\victim";

// Owner, group and access list as text; empty when they cannot be read.
std::wstring SecurityText(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    constexpr SECURITY_INFORMATION what =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, what, nullptr, nullptr, nullptr, nullptr,
                                &descriptor) != ERROR_SUCCESS)
        return {};
    const cv::unique_local owner(descriptor);
    LPWSTR text = nullptr;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, what, &text, nullptr))
        return {};
    const cv::unique_local textOwner(text);
    return text;
}

// Every file and folder below the victim with its content and its security, and the victim's own.
std::map<std::wstring, std::string> VictimState() {
    std::map<std::wstring, std::string> state;
    const auto note = [&](const std::wstring& path) {
        std::string content = "folder";
        if (!::PathIsDirectoryW(path.c_str())) {
            const std::string bytes = ReadBytes(path);
            content = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
        }
        const std::wstring security = SecurityText(path);
        state[path] = content + " | " + std::string(security.begin(), security.end());
    };
    if (!boost::filesystem::exists(Victim)) return state;
    note(Victim);
    for (const auto& entry : boost::filesystem::recursive_directory_iterator(Victim)) note(entry.path().wstring());
    return state;
}

std::wstring CommonData() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// The victim holds a file that the payload would keep and grant to every user, had the
// installation gone through the link.
void InstallThroughLink(const std::wstring& link, const std::wstring& victimData) {
    boost::filesystem::create_directories(victimData);
    WriteBytes(victimData + L"\\Objects.vlb", "the victim's own file");
    WriteBytes(Victim + L"\\keep.txt", "keep");
    test::PlantLink(link, Victim);
    const std::map<std::wstring, std::string> before = VictimState();

    const HostResult run = RunHost({L"/language", L"1"});

    EXPECT_EQ(run.exitCode, 1u) << run.output;
    // ERROR_REPARSE_POINT_ENCOUNTERED
    EXPECT_EQ(run.Status(), L"Installation failed (Error Code 1:0000112B).") << run.output;
    const std::vector<std::wstring> steps = run.Steps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), L"Failed");
    EXPECT_EQ(VictimState(), before);
    // Wine answers a read of an access list it keeps no store for with one made from the Unix
    // permissions; there the comparison above shows the files only.
    EXPECT_NE(::GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << "the link itself stays";
    EXPECT_FALSE(::PathFileExistsW((DefaultInstallFolder() + L"\\Veltrano.exe").c_str())) << "rolled back";
}

TEST(PlantedLink, MakersFolderUnderProgramDataLinkedElsewhere) {
    InstallThroughLink(CommonData() + L"\\Corvenna", Victim + L"\\Veltrano 7");
}

TEST(PlantedLink, ProductsFolderUnderProgramDataLinkedElsewhere) {
    ASSERT_TRUE(::CreateDirectoryW((CommonData() + L"\\Corvenna").c_str(), nullptr));
    InstallThroughLink(CommonData() + L"\\Corvenna\\Veltrano 7", Victim);
}

// Once the product's data folder is finished, another user (Users may change the shared folders)
// renames it and puts a link to a folder of their own in its place; a later file fails. The
// rollback finds the link on the way to the folder's files and leaves them, named, rather than
// delete the same-named files of the other folder.
TEST(PlantedLink, RollbackNeverDeletesThroughAFolderSwappedForALink) {
    const std::wstring data = CommonData() + L"\\Corvenna\\Veltrano 7";
    const std::vector<std::wstring> names{L"Objects.vlb", L"Furniture.vlb", L"Catalog.idx"};
    boost::filesystem::create_directories(Victim);
    for (const std::wstring& name : names) WriteBytes(Victim + L"\\" + name, "the victim's own file");
    const std::map<std::wstring, std::string> before = VictimState();

    // The first material is written right after the data folder's last file.
    std::atomic<bool> swapped{false};
    std::atomic<bool> running{true};
    std::thread otherUser([&] {
        const std::wstring next = CommonData() + L"\\Corvenna\\Materials\\Wood.vmt";
        while (running && !::PathFileExistsW(next.c_str())) ::Sleep(1);
        if (!running) return;
        swapped = ::MoveFileW(data.c_str(), (data + L" moved").c_str()) != FALSE;
        test::PlantLink(data, Victim);
    });
    const HostResult run = RunHost({L"/language", L"1", L"/payload", VariantPayloadPath(L"wrong_crc_texture")});
    running = false;
    otherUser.join();

    ASSERT_TRUE(swapped) << "the data folder was not renamed in time\n" << run.output;
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_EQ(run.Status(), L"Installation failed (Error Code 3).") << run.output;
    EXPECT_EQ(VictimState(), before) << run.output;
    // The files left behind the link are named in the details, each as a failed step.
    for (const std::wstring& name : names) {
        EXPECT_NE(run.output.find(data + L"\\" + name + L"...Failed"), std::wstring::npos) << run.output;
    }
    EXPECT_TRUE(::PathFileExistsW((data + L" moved\\Objects.vlb").c_str())) << "left where it was";
    EXPECT_FALSE(::PathFileExistsW((DefaultInstallFolder() + L"\\Veltrano.exe").c_str())) << "the rest rolled back";
    test::RemoveLink(data);
}

// Links that another user put where the log is written, while the installation folder was open
// to them: a symbolic link and a second name of another file in place of the file the log is
// first written to. Each installation writes its log whole, and the files they lead to stay.
TEST(PlantedLink, TheLogIsNeverWrittenThroughALinkOrASecondName) {
    ASSERT_EQ(RunHost({L"/language", L"1"}).exitCode, 0u);
    const std::wstring folder = DefaultInstallFolder();
    const std::wstring pending = folder + L"\\Uninstall.new";
    const std::wstring victim = Victim + L"\\notes.txt";
    boost::filesystem::create_directories(Victim);
    const std::map<std::wstring, std::function<void()>> plants{
        {L"symbolic link", [&] { test::PlantLink(pending, victim); }},
        {L"second name", [&] { ASSERT_TRUE(::CreateHardLinkW(pending.c_str(), victim.c_str(), nullptr)); }},
    };
    for (const auto& [what, plant] : plants) {
        WriteBytes(victim, "the victim's own file");
        plant();
        const HostResult run = RunHost({L"/language", L"1"});
        EXPECT_EQ(run.exitCode, 0u) << what << L"\n" << run.output;
        const std::wstring last = run.Steps().empty() ? std::wstring() : run.Steps().back();
        EXPECT_EQ(last.substr(last.size() - std::min<std::size_t>(last.size(), 5)), L"...OK")
            << what << L": the log was written\n" << run.output;
        EXPECT_EQ(ReadBytes(victim), "the victim's own file") << what;
        // Read through a link that stayed, the log would be the victim's text.
        const std::string log = ReadBytes(folder + L"\\Uninstall.ulog");
        EXPECT_EQ(log.substr(0, 2), "\xFF\xFE") << what;
        test::RemoveLink(pending);
    }
}

}  // namespace

