// Private folders: made new, for Administrators and SYSTEM only, never taken over.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>

#include "support/handles.h"
#include "support/private_folder.h"
#include "tests/common/scratch_folder.h"

namespace {

// The folder's owner and access list in SDDL form.
std::wstring SecurityText(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return L"?";
    }
    const cv::unique_local held(descriptor);
    LPWSTR text = nullptr;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr)) {
        return L"?";
    }
    const cv::unique_local textOwner(text);
    return text;
}

TEST(PrivateFolder, AdministratorsAndSystemOnly) {
    const test::ScratchFolder scratch;
    const std::wstring folder = scratch / L"private";
    ASSERT_TRUE(cv::create_private_folder(folder));
    EXPECT_EQ(::GetFileAttributesW(folder.c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(SecurityText(folder), L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)");
}

TEST(PrivateFolder, NothingThatStandsIsTakenOver) {
    const test::ScratchFolder scratch;
    const std::wstring folder = scratch.Folder(L"planted");
    const std::wstring file = scratch.File(L"file");
    const std::wstring before = SecurityText(folder);
    EXPECT_FALSE(cv::create_private_folder(folder));
    EXPECT_FALSE(cv::create_private_folder(file));
    EXPECT_EQ(SecurityText(folder), before);
    EXPECT_EQ(::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(PrivateFolder, FreshNameHeldWhileItLivesAndGoneWhenEmpty) {
    const test::ScratchFolder scratch;
    std::wstring used;
    std::wstring emptied;
    {
        const cv::private_folder first(scratch.path() + L"\\", L"cvu");
        const cv::private_folder second(scratch.path(), L"cvu");
        used = first.path();
        emptied = second.path();
        EXPECT_EQ(used.rfind(scratch / L"cvu{", 0), 0u) << used;
        EXPECT_EQ(used.back(), L'}');
        EXPECT_NE(emptied, used);
        EXPECT_EQ(SecurityText(used), L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)");
        // Nobody can move it away and put something else under its name.
        EXPECT_FALSE(::MoveFileW(used.c_str(), (scratch / L"moved").c_str()));
        EXPECT_FALSE(::RemoveDirectoryW(used.c_str()));
        // What is put there can be made and removed while it is held.
        const cv::unique_file file(::CreateFileW((used + L"\\file.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(file);
        ASSERT_TRUE(::CreateDirectoryW((emptied + L"\\sub").c_str(), nullptr));
        EXPECT_TRUE(::RemoveDirectoryW((emptied + L"\\sub").c_str()));
    }
    EXPECT_EQ(::GetFileAttributesW(emptied.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW((used + L"\\file.txt").c_str()), DWORD(FILE_ATTRIBUTE_ARCHIVE));
}

}  // namespace
