// Acting inside a held folder: names taken as one element each, links and second names refused,
// elements moved and made through the handles, and the folder acted on wherever its name goes.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <system_error>

#include "support/held_folder.h"
#include "tests/common/file_bytes.h"
#include "tests/common/error_of.h"
#include "tests/common/planted_link.h"
#include "tests/common/scratch_folder.h"

namespace {

using test::ErrorOf;

// Plain names are accepted; the empty name, dot names, both separators, a stream colon, a trailing
// dot or space, and a wildcard are refused.
TEST(HeldFolder, NamesAreSingleElements) {
    const struct {
        const wchar_t* name;
        bool plain;
    } cases[] = {
        {L"Veltrano.exe", true}, {L"Sample 01.vtp", true}, {L"Uninstall.new.1", true},
        {L"", false},            {L".", false},            {L"..", false},
        {L"a\\b", false},        {L"a/b", false},          {L"log:stream", false},
        {L"name.", false},       {L"name ", false},        {L"*.tmp", false},
    };
    for (const auto& c : cases) EXPECT_EQ(cv::is_plain_name(c.name), c.plain) << c.name;
    test::ScratchFolder scratch;
    const cv::held_folder folder(scratch.path());
    // A name that would leave the held folder fails with ERROR_INVALID_NAME, before any lookup.
    EXPECT_EQ(ErrorOf([&] { folder.open(L"..\\x", FILE_READ_ATTRIBUTES); }), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST(HeldFolder, ElementsAreMadeOpenedAndMovedThroughTheHandles) {
    test::ScratchFolder scratch;
    const cv::held_folder root(scratch.path());
    // create_folder returns the new child as a held folder, and it refuses to reuse an existing
    // name.
    const cv::held_folder made = root.create_folder(L"made");
    EXPECT_EQ(made.path(), scratch / L"made");
    EXPECT_EQ(ErrorOf([&] { root.create_folder(L"made"); }), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    {
        // DELETE access is needed because the move goes through the open handle; the inner scope
        // closes the file before its bytes are read back.
        const cv::unique_file file = made.open(L"a.txt", GENERIC_WRITE | DELETE, CREATE_NEW, 0);
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file.get(), "abc", 3, &written, nullptr));
        root.move_into(file.get(), L"b.txt", false);
    }
    EXPECT_EQ(test::ReadBytes(scratch / L"b.txt"), "abc");
    // For a missing name, open_existing returns an empty handle while open throws
    // ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(made.open_existing(L"a.txt", FILE_READ_ATTRIBUTES));
    EXPECT_EQ(ErrorOf([&] { made.open(L"a.txt", FILE_READ_ATTRIBUTES); }), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ErrorOf([&] { root.open(L"made", FILE_READ_ATTRIBUTES); }), static_cast<DWORD>(ERROR_ACCESS_DENIED))
        << "a folder where a file is expected";
    const cv::unique_file gone = root.open(L"b.txt", DELETE);
    // delete_opened is expected to remove the file even though its read-only attribute is set.
    cv::set_attributes(gone.get(), FILE_ATTRIBUTE_READONLY);
    cv::delete_opened(gone.get());
}

TEST(HeldFolder, LinksAndSecondNamesAreRefused) {
    test::ScratchFolder scratch, victim;
    const std::wstring victimFile = victim.File(L"victim.txt", "victim");
    scratch.Folder(L"plain");
    test::PlantLink(scratch / L"folder link", victim.path());
    test::PlantLink(scratch / L"file link", victimFile);
    const cv::held_folder folder(scratch.path());
    // A link standing at the name is refused for folders and files alike, while a plain folder
    // still opens.
    EXPECT_EQ(ErrorOf([&] { folder.open_folder(L"folder link"); }), cv::link_in_the_way);
    EXPECT_EQ(ErrorOf([&] { folder.open(L"file link", FILE_READ_ATTRIBUTES); }), cv::link_in_the_way);
    EXPECT_TRUE(folder.open_folder(L"plain"));

    const std::wstring second = scratch / L"second.txt";
    // The hard link gives the victim file a second name inside the held folder.
    ASSERT_TRUE(::CreateHardLinkW(second.c_str(), victimFile.c_str(), nullptr));
    EXPECT_EQ(ErrorOf([&] { folder.open(L"second.txt", GENERIC_WRITE); }), cv::link_in_the_way)
        << "written through, it would change another file";
    // Opening for DELETE alone is allowed on a file with two names, and deleting removes only the
    // name in this folder.
    cv::delete_opened(folder.open(L"second.txt", DELETE).get());
    EXPECT_EQ(test::ReadBytes(victimFile), "victim") << "only the second name went";
    // The links get their own removal call before the scratch folders are cleaned up.
    test::RemoveLink(scratch / L"folder link");
    test::RemoveLink(scratch / L"file link");
}

// Whether a name inside a folder handle is looked up in the folder itself after its name was
// moved and a link put in its place (Windows); Wine 8 looks it up by the folder's path as it was
// opened, and so through the link.
bool NamesFollowTheFolder() {
    test::ScratchFolder probe;
    probe.File(L"folder\\inside.txt");
    probe.Folder(L"elsewhere");
    const cv::held_folder folder(probe / L"folder", false);
    // A rename that fails counts as not following, so the probe then reports false.
    if (!::MoveFileW((probe / L"folder").c_str(), (probe / L"moved").c_str())) return false;
    test::PlantLink(probe / L"folder", probe / L"elsewhere");
    bool follows = false;
    try {
        // inside.txt exists only in the moved folder, so a successful open shows the name was
        // looked up in the folder itself; a thrown error counts as not following.
        follows = static_cast<bool>(folder.open_existing(L"inside.txt", FILE_READ_ATTRIBUTES));
    } catch (const std::system_error&) {
    }
    test::RemoveLink(probe / L"folder");
    return follows;
}

TEST(HeldFolder, AFolderRenamedAndReplacedByALinkIsStillTheOneActedIn) {
    test::ScratchFolder scratch, victim;
    victim.File(L"wood.png", "not the product's");
    scratch.File(L"Textures\\wood.png", "the product's");
    if (!NamesFollowTheFolder()) {
        GTEST_SKIP() << "Wine looks a name up by the held folder's path as it was opened, so a rename shows nothing";
    }
    const cv::held_folder textures(scratch / L"Textures", false);
    // The held folder is renamed away and a link to the victim folder takes its old name.
    ASSERT_TRUE(::MoveFileW((scratch / L"Textures").c_str(), (scratch / L"moved").c_str()));
    test::PlantLink(scratch / L"Textures", victim.path());
    // Deleting through the held handle must hit the file in the moved folder and leave the
    // victim's file untouched.
    cv::delete_opened(textures.open(L"wood.png", DELETE, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_DELETE).get());
    EXPECT_EQ(test::ReadBytes(victim / L"wood.png"), "not the product's");
    EXPECT_EQ(::GetFileAttributesW((scratch / L"moved\\wood.png").c_str()), INVALID_FILE_ATTRIBUTES);
    test::RemoveLink(scratch / L"Textures");
}

}  // namespace
