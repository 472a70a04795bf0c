// Path services: identity of paths, lexical normalisation, attributes, libraries, known folders.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <system_error>

#include "support/paths.h"
#include "tests/common/scratch_folder.h"

namespace {

// Shared by the Normalize and FullFolder suites. It pairs an input with its expected output; for
// full_folder_path, an empty expected string means refused.
struct NormalizeCase {
    const wchar_t* input;
    const wchar_t* expected;
};

class Normalize : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(Normalize, Lexically) { EXPECT_EQ(cv::normalize_path(GetParam().input), GetParam().expected); }

// Separators become backslashes, "." parts drop, and each ".." removes the part before it. A
// trailing separator goes, except on a root. Relative ".." that has nothing left to remove stays:
// "a\..\..\b" gives "..\b". A rooted path whose ".." would climb past its root comes back whole
// and unchanged.
INSTANTIATE_TEST_SUITE_P(Paths, Normalize,
                         ::testing::Values(NormalizeCase{L"", L""},
                                           NormalizeCase{L"C:\\Dir\\Sub\\..\\File", L"C:\\Dir\\File"},
                                           NormalizeCase{L"C:\\a\\.\\b\\..\\c", L"C:\\a\\c"},
                                           NormalizeCase{L"C:/a/b", L"C:\\a\\b"},
                                           NormalizeCase{L"C:\\a\\", L"C:\\a"},
                                           NormalizeCase{L"C:\\", L"C:\\"},
                                           NormalizeCase{L"C:\\..\\a", L"C:\\..\\a"},
                                           NormalizeCase{L"C:\\a\\..\\..\\b", L"C:\\a\\..\\..\\b"},
                                           NormalizeCase{L"a\\..\\..\\b", L"..\\b"},
                                           NormalizeCase{L"..\\..\\x", L"..\\..\\x"},
                                           NormalizeCase{L"a/b/..", L"a"},
                                           NormalizeCase{L"\\\\server\\share\\a\\..\\b", L"\\\\server\\share\\b"}));

// Reuses the input and expected pair. An empty expected string means full_folder_path refuses the
// input.
class FullFolder : public ::testing::TestWithParam<NormalizeCase> {};

// What a user may type into the folder box, and the one path the installation takes from it;
// empty: refused.
TEST_P(FullFolder, OnePathInTheSystemsForm) { EXPECT_EQ(cv::full_folder_path(GetParam().input), GetParam().expected); }

// Accepted: drive or UNC paths with at least one folder below the root, trimmed of blanks, with
// slashes turned and trailing separators dropped. Refused: relative paths, drive-relative "C:x",
// rooted paths without a drive, bare roots or shares, a path that normalises to a root such as
// "C:\Games\..", the "\\?\" and "\\.\" prefixes, and blank input.
INSTANTIATE_TEST_SUITE_P(Paths, FullFolder,
                         ::testing::Values(NormalizeCase{L"C:\\Games\\Veltrano 7", L"C:\\Games\\Veltrano 7"},
                                           NormalizeCase{L"C:/Games/Veltrano 7", L"C:\\Games\\Veltrano 7"},
                                           NormalizeCase{L"  C:\\Games\\Veltrano 7\\  ", L"C:\\Games\\Veltrano 7"},
                                           NormalizeCase{L"C:\\Games\\\\Sub\\..\\.\\Veltrano 7\\", L"C:\\Games\\Veltrano 7"},
                                           NormalizeCase{L"\\\\server\\share\\Veltrano 7", L"\\\\server\\share\\Veltrano 7"},
                                           NormalizeCase{L"//server/share/Veltrano 7/", L"\\\\server\\share\\Veltrano 7"},
                                           NormalizeCase{L"Veltrano 7", L""},
                                           NormalizeCase{L"..\\Veltrano 7", L""},
                                           NormalizeCase{L"C:Veltrano 7", L""},
                                           NormalizeCase{L"\\Veltrano 7", L""},
                                           NormalizeCase{L"C:\\", L""},
                                           NormalizeCase{L"D:/", L""},
                                           NormalizeCase{L"C:\\Games\\..", L""},
                                           NormalizeCase{L"\\\\server\\share", L""},
                                           NormalizeCase{L"\\\\?\\C:\\Games", L""},
                                           NormalizeCase{L"\\\\.\\C:", L""},
                                           NormalizeCase{L"   ", L""}));

// Each test gets its own scratch folder. Paths are built below it with scratch / name.
class SamePath : public ::testing::Test {
protected:
    test::ScratchFolder scratch;
};

// Neither path exists, so the normalised texts are compared without regard to case.
// "Dir\Sub\..\File" becomes "Dir\File", which matches "dir\file" but not "dir\sub\file". "Fil"
// against "File" shows that a prefix is not enough.
TEST_F(SamePath, MissingPathsCompareLexicallyIgnoringCase) {
    EXPECT_TRUE(cv::same_path(scratch / L"Dir\\Sub\\..\\File", scratch / L"dir\\file"));
    EXPECT_FALSE(cv::same_path(scratch / L"Dir\\Sub\\..\\File", scratch / L"dir\\sub\\file"));
    EXPECT_FALSE(cv::same_path(scratch / L"Dir\\Fil", scratch / L"Dir\\File"));
}

// Once the files exist they are compared as file-system objects, so "DIR\." reaches the same
// folder as "Dir".
TEST_F(SamePath, ExistingPathsCompareAsObjects) {
    scratch.File(L"Dir\\File");
    scratch.File(L"Dir\\Other");
    EXPECT_TRUE(cv::same_path(scratch / L"Dir\\Sub\\..\\File", scratch / L"dir\\file"));
    EXPECT_TRUE(cv::same_path(scratch / L"Dir", scratch / L"DIR\\."));
    EXPECT_FALSE(cv::same_path(scratch / L"Dir\\File", scratch / L"Dir\\Other"));
}

// The two texts normalise alike, but a file path with a trailing separator does not open. One side
// opening and the other not gives false, with no fallback to the text.
TEST_F(SamePath, ExistingAgainstMissingIsFalseWithoutLexicalComparison) {
    const std::wstring file = scratch.File(L"Dir\\File");
    // Lexically the same once normalised, but only one of them opens.
    EXPECT_FALSE(cv::same_path(file, file + L"\\"));
}

// Identical text is true before the file system is asked, even for a drive that is absent or for
// empty strings.
TEST_F(SamePath, SameTextIsTrueWithoutAskingTheFileSystem) {
    EXPECT_TRUE(cv::same_path(L"Z:\\no\\such\\thing", L"Z:\\no\\such\\thing"));
    EXPECT_TRUE(cv::same_path(L"", L""));
}

// The current folder is moved to scratch\a, so "..\x" means scratch\x: it matches "X" regardless
// of case and does not match "a\x". Both results are taken and the folder restored before any
// check, since the current folder is shared by the whole process.
TEST_F(SamePath, RelativePathIsMadeAbsoluteAgainstTheCurrentFolder) {
    const std::wstring inner = scratch.Folder(L"a");
    wchar_t saved[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(::SetCurrentDirectoryW(inner.c_str()));
    const bool parent = cv::same_path(L"..\\x", scratch / L"X");
    const bool sibling = cv::same_path(L"..\\x", scratch / L"a\\x");
    ::SetCurrentDirectoryW(saved);
    EXPECT_TRUE(parent);
    EXPECT_FALSE(sibling);
}

class Attributes : public ::testing::Test {
protected:
    test::ScratchFolder scratch;
    // Returns INVALID_FILE_ATTRIBUTES for a path that does not exist.
    static DWORD Of(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }
};

// Only the read-only bit is cleared; the hidden bit set beside it must remain.
TEST_F(Attributes, ReadOnlyClearedOthersKept) {
    const std::wstring file = scratch.File(L"file.txt");
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    cv::clear_read_only(file);
    EXPECT_EQ(Of(file) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), DWORD(FILE_ATTRIBUTE_HIDDEN));
}

// A folder keeps its read-only bit. A missing path and an empty path are accepted and change
// nothing, with no exception escaping.
TEST_F(Attributes, FoldersAndMissingPathsUntouched) {
    const std::wstring folder = scratch.Folder(L"folder");
    ASSERT_TRUE(::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY));
    const DWORD before = Of(folder);
    cv::clear_read_only(folder);
    EXPECT_EQ(Of(folder), before);
    cv::clear_read_only(scratch / L"missing.txt");
    cv::clear_read_only(L"");
}

// Clearing through a symbolic link reaches its target, whose read-only bit must be gone
// afterwards.
TEST_F(Attributes, LinkTargetCleared) {
    const std::wstring target = scratch.File(L"target.txt");
    const std::wstring link = scratch / L"link.txt";
    // Wine 8 answers CreateSymbolicLinkW with success but creates nothing.
    if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), 0) || Of(link) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "symbolic links cannot be created here";
    }
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    cv::clear_read_only(link);
    EXPECT_FALSE(Of(target) & FILE_ATTRIBUTE_READONLY);
}

// A library already in the process comes back as the same handle. A name that is not found gives
// nullptr. system_module returns kernel32's handle and also finds advapi32.
TEST(SystemLibraries, LoadedFromTheSystemAndMissingOnesNull) {
    const HMODULE kernel = cv::load_system_library(L"kernel32.dll");
    EXPECT_EQ(kernel, ::GetModuleHandleW(L"kernel32.dll"));
    EXPECT_EQ(cv::load_system_library(L"cv-no-such-library.dll"), nullptr);
    EXPECT_EQ(cv::system_module(L"kernel32.dll"), kernel);
    EXPECT_NE(cv::system_module(L"advapi32.dll"), nullptr);
}

// The prefix "C:\Long Folder\" is 15 characters, so longFolder is exactly 260 long. Quotes are
// added whenever a blank occurs, whatever the length, and never otherwise; an empty path stays
// empty.
TEST(QuoteSpaces, QuotedOnlyWithABlankAtAnyLength) {
    const std::wstring longFolder = L"C:\\Long Folder\\" + std::wstring(260 - 15, L'v');
    const struct {
        std::wstring path, quoted;
    } cases[] = {
        {L"C:\\Apps\\Veltrano.exe", L"C:\\Apps\\Veltrano.exe"},
        {L"C:\\Program Files\\V.exe", L"\"C:\\Program Files\\V.exe\""},
        {L"", L""},
        {longFolder, L"\"" + longFolder + L"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(cv::quote_spaces(c.path), c.quoted);
}

// known_folder must agree with what SHGetFolderPathW reports for the common application data
// folder. A GUID that no known folder uses throws std::system_error.
TEST(KnownFolders, ResolvedWithoutCreatingAndFailuresThrow) {
    wchar_t common[MAX_PATH] = {};
    ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common), S_OK);
    EXPECT_EQ(cv::known_folder(FOLDERID_ProgramData), common);
    const GUID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_THROW(cv::known_folder(unknown), std::system_error);
}

// The two maker folders are a fixed subfolder appended to ProgramData and to the roaming
// application data folder. documents_folder is the user's Documents folder unchanged.
TEST(KnownFolders, MakerFolders) {
    wchar_t roaming[MAX_PATH] = {};
    wchar_t documents[MAX_PATH] = {};
    ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, roaming), S_OK);
    ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents), S_OK);
    EXPECT_EQ(cv::maker_common_data_folder(), cv::known_folder(FOLDERID_ProgramData) + L"\\Corvenna");
    EXPECT_EQ(cv::maker_user_data_folder(), std::wstring(roaming) + L"\\Corvenna");
    EXPECT_EQ(cv::documents_folder(), documents);
}

}  // namespace
