// A first installation onto a machine where another user linked the maker's folder under
// ProgramData, or the product's folder inside it, to a folder of their choice: the installation
// fails before it writes, creates or grants anything there, and rolls back.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <boost/filesystem.hpp>

#include <functional>
#include <map>
#include <string>

#include "support/handles.h"
#include "tests/common/planted_link.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"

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

}  // namespace
