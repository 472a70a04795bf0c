// The run's private temporary folder: made new or not at all, held while the run uses it,
// removed with its files at the end.
#include <gtest/gtest.h>

#include <windows.h>

#include <system_error>

#include "engine/temp_files.h"
#include "tests/common/file_bytes.h"
#include "tests/common/scratch_folder.h"

namespace {

TEST(TempFolder, IsMadeNewHeldAndRemovedWithItsFiles) {
    test::ScratchFolder scratch;
    const std::wstring path = scratch / L"corvenna_{run}";
    {
        TempFolder folder(path);
        EXPECT_EQ(folder.path(), path);
        EXPECT_EQ(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
                  static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
        EXPECT_FALSE(::MoveFileW(path.c_str(), (scratch / L"renamed").c_str())) << "renamed while the run uses it";
        test::WriteBytes(path + L"\\DSetup.dll", "library");
        folder.Add(path + L"\\DSetup.dll");
    }
    EXPECT_FALSE(test::Exists(path));
}

// Whoever made what stands at the name, it is not the run's: neither a folder nor a file.
TEST(TempFolder, SomethingAlreadyAtItsNameIsRefused) {
    test::ScratchFolder scratch;
    const std::wstring folder = scratch.Folder(L"corvenna_{folder}");
    test::WriteBytes(folder + L"\\DSetup.dll", "planted");
    const std::wstring file = scratch.File(L"corvenna_{file}", "planted");
    for (const std::wstring& path : {folder, file}) {
        try {
            TempFolder taken(path);
            ADD_FAILURE() << "an existing name was used";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), ERROR_ALREADY_EXISTS);
        }
        EXPECT_TRUE(test::Exists(path)) << "what was there stays";
    }
    EXPECT_EQ(test::ReadBytes(folder + L"\\DSetup.dll"), "planted");
}

}  // namespace
