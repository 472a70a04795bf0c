// The folder dialog's path arithmetic without a dialog: the suffix, the base and relative
// paths, the typed text, each at the MAX_PATH bounds.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <ostream>
#include <string>

#include "support/folder_browser_paths.h"
#include "support/paths.h"

namespace {

// The relative folder used by most cases.
const std::wstring Suffix = L"Veltrano 7";

// A path of exactly `length` characters on C: that ends with "\" + tail.
std::wstring PathOfLength(std::size_t length, const std::wstring& tail) {
    // Starts with "C:\Long" (7 characters) and adds "\abcdefghi" while there is still room for "\"
    // and the tail, then pads with 'p'. For example, length 20 with tail "B": 7+10+2=19 fits,
    // giving 17 characters; 17+10+2=29 does not. One 'p' is padded and "\B" closes the path at 20.
    std::wstring path = L"C:\\Long";
    while (path.size() + 10 + 1 + tail.size() <= length) path += L"\\abcdefghi";
    path.append(length - path.size() - 1 - tail.size(), L'p');
    return path + L"\\" + tail;
}

std::wstring WithoutTail(const std::wstring& path, const std::wstring& tail) {
    // Drops the tail and the backslash in front of it.
    return path.substr(0, path.size() - tail.size() - 1);
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    // Turns non-ASCII characters into '?', so the case printers below write plain text.
    for (wchar_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

struct TrailingCase {
    std::wstring path;
    std::wstring relative;
    std::size_t expected;
};

std::ostream& operator<<(std::ostream& out, const TrailingCase& c) {
    // Prints the length and only the first 40 characters, so the cases near 260 characters stay
    // readable.
    return out << Narrow(c.path).size() << ':' << Narrow(c.path.substr(0, 40)) << " / "
               << Narrow(c.relative.substr(0, 40));
}

class TrailingMatch : public ::testing::TestWithParam<TrailingCase> {};

TEST_P(TrailingMatch, CountsTheComponentsOfTheRelativePathTheFolderEndsWith) {
    // Counts the trailing components of relative that the path ends with. The comparison ignores
    // case and trailing backslashes. A match that is the whole path counts 0, as do a relative
    // path that is not the path's tail and any path or relative path of 260 characters or more.
    // 259 still counts.
    EXPECT_EQ(cv::trailing_match(GetParam().path, GetParam().relative), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(FolderBrowserPaths, TrailingMatch,
                         ::testing::Values(TrailingCase{L"C:\\A\\B", L"A\\B", 2}, TrailingCase{L"C:\\A\\B", L"B", 1},
                                           TrailingCase{L"A\\B", L"A\\B", 0}, TrailingCase{L"C:\\A\\B", L"X\\B", 0},
                                           TrailingCase{L"C:\\A\\B\\", L"a\\b\\", 2},
                                           TrailingCase{L"C:\\A\\B", L"C:\\A\\B", 0}, TrailingCase{L"C:\\", L"B", 0},
                                           TrailingCase{L"C:\\A\\B", L"A", 0},
                                           TrailingCase{PathOfLength(259, L"B"), L"B", 1},
                                           TrailingCase{PathOfLength(260, L"B"), L"B", 0},
                                           TrailingCase{PathOfLength(261, L"B"), L"B", 0},
                                           TrailingCase{L"C:\\A\\B", std::wstring(259, L'x'), 0},
                                           TrailingCase{L"C:\\A\\B", std::wstring(260, L'x'), 0}));

// A path, the suffix or parent it is taken with, and the answer.
struct PathCase {
    std::wstring path;
    std::wstring other;
    std::wstring expected;
};

std::ostream& operator<<(std::ostream& out, const PathCase& c) {
    return out << c.path.size() << ':' << Narrow(c.path.substr(0, 40)) << " with " << c.other.size() << ':'
               << Narrow(c.other.substr(0, 40));
}

class ApplySuffix : public ::testing::TestWithParam<PathCase> {};

// Appends only the part of the suffix that the path does not already end with. If the result would
// not fit in 259 characters plus the terminator, the path is returned unchanged. The same happens
// when the suffix alone is 259 or 260 characters.
TEST_P(ApplySuffix, AppendsWhatThePathDoesNotEndWithWhenItFits) {
    EXPECT_EQ(cv::with_suffix(GetParam().path, GetParam().other), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    FolderBrowserPaths, ApplySuffix,
    ::testing::Values(PathCase{L"C:\\Program Files", Suffix, L"C:\\Program Files\\Veltrano 7"},
                      PathCase{L"C:\\Program Files\\", Suffix, L"C:\\Program Files\\Veltrano 7"},
                      // No second suffix on a folder that already ends with it, whatever its case.
                      PathCase{L"C:\\Apps\\Veltrano 7", Suffix, L"C:\\Apps\\Veltrano 7"},
                      PathCase{L"C:\\Apps\\VELTRANO 7\\", Suffix, L"C:\\Apps\\VELTRANO 7\\"},
                      // A folder that ends with the leading part of the suffix gets only the rest.
                      PathCase{L"C:\\Apps\\Corvenna", L"Corvenna\\Veltrano 7", L"C:\\Apps\\Corvenna\\Veltrano 7"},
                      PathCase{L"C:\\Apps", L"Corvenna\\Veltrano 7", L"C:\\Apps\\Corvenna\\Veltrano 7"},
                      PathCase{L"C:\\Apps\\Corvenna\\Veltrano 7", L"Corvenna\\Veltrano 7",
                               L"C:\\Apps\\Corvenna\\Veltrano 7"},
                      PathCase{L"D:\\", Suffix, L"D:\\Veltrano 7"}, PathCase{L"C:\\Apps", L"", L"C:\\Apps"},
                      // The result fills the buffer exactly; one more character and the path stays as it was.
                      PathCase{WithoutTail(PathOfLength(259, Suffix), Suffix), Suffix, PathOfLength(259, Suffix)},
                      PathCase{WithoutTail(PathOfLength(260, Suffix), Suffix), Suffix,
                               WithoutTail(PathOfLength(260, Suffix), Suffix)},
                      PathCase{PathOfLength(259, L"x"), Suffix, PathOfLength(259, L"x")},
                      PathCase{PathOfLength(260, L"x"), Suffix, PathOfLength(260, L"x")},
                      PathCase{PathOfLength(261, L"x"), Suffix, PathOfLength(261, L"x")},
                      // A suffix that fills the buffer on its own.
                      PathCase{L"C:\\Apps", std::wstring(259, L's'), L"C:\\Apps"},
                      PathCase{L"C:\\Apps", std::wstring(260, L's'), L"C:\\Apps"}));

class BasePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(BasePath, DropsTheSuffixComponentsThePathEndsWith) {
    // Strips the trailing suffix components and leaves a bare root as "C:\". A path that does not
    // end with the suffix, an empty suffix, or a path of 260 characters or more is returned as it
    // is.
    EXPECT_EQ(cv::base_path(GetParam().path, GetParam().other), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    FolderBrowserPaths, BasePath,
    ::testing::Values(PathCase{L"C:\\Program Files\\Veltrano 7", Suffix, L"C:\\Program Files"},
                      PathCase{L"C:\\Program Files\\Veltrano 7\\", Suffix, L"C:\\Program Files"},
                      PathCase{L"C:\\Apps\\Corvenna\\Veltrano 7", L"Corvenna\\Veltrano 7", L"C:\\Apps"},
                      PathCase{L"C:\\Veltrano 7", Suffix, L"C:\\"}, PathCase{L"C:\\Apps", Suffix, L"C:\\Apps"},
                      PathCase{L"C:\\Apps\\Veltrano 7", L"", L"C:\\Apps\\Veltrano 7"},
                      PathCase{PathOfLength(259, Suffix), Suffix, WithoutTail(PathOfLength(259, Suffix), Suffix)},
                      PathCase{PathOfLength(260, Suffix), Suffix, PathOfLength(260, Suffix)},
                      PathCase{PathOfLength(261, Suffix), Suffix, PathOfLength(261, Suffix)}));

class RelativePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(RelativePath, IsCanonicalAndFallsBackToThePath) {
    // Gives the path relative to the parent, or an empty string when they are equal. When no
    // relative path exists, as with an empty parent, another drive, an overlong result or an
    // overlong path, the path is returned as given.
    EXPECT_EQ(cv::relative_path(GetParam().path, GetParam().other), GetParam().expected);
}

const std::wstring StartMenu = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu";

// A parent so deep that the way up from it does not fit a MAX_PATH buffer.
std::wstring DeepFolder() {
    // "C:\d" grows by "\d" to 250 characters, which is 124 components. Going up from it would take
    // 124 "..\" steps, 372 characters, far beyond MAX_PATH.
    std::wstring deep = L"C:\\d";
    while (deep.size() < 250) deep += L"\\d";
    return deep;
}

INSTANTIATE_TEST_SUITE_P(FolderBrowserPaths, RelativePath,
                         ::testing::Values(PathCase{StartMenu + L"\\Programs\\Corvenna\\Veltrano 7", StartMenu,
                                                    L"Programs\\Corvenna\\Veltrano 7"},
                                           PathCase{StartMenu + L"\\Programs", StartMenu, L"Programs"},
                                           PathCase{StartMenu, StartMenu, L""},
                                           PathCase{L"C:\\Apps\\Veltrano 7", L"", L"C:\\Apps\\Veltrano 7"},
                                           PathCase{L"D:\\Apps", StartMenu, L"D:\\Apps"},
                                           PathCase{L"C:\\Apps", DeepFolder(), L"C:\\Apps"},
                                           PathCase{PathOfLength(260, L"x"), L"C:\\Long", PathOfLength(260, L"x")}));

TEST(FolderBrowserPaths, WildcardsAndInvalidCharactersAreNoPathText) {
    EXPECT_TRUE(cv::is_valid_path_text(L"Veltrano 7"));
    EXPECT_TRUE(cv::is_valid_path_text(L"C:\\Program Files\\Corvenna"));
    EXPECT_TRUE(cv::is_valid_path_text(L""));
    // Backslash, colon and spaces pass. Each of the six wildcard or reserved characters fails.
    for (const wchar_t* text : {L"Velt*rano", L"Veltrano?", L"a|b", L"a\"b", L"a<b", L"a>b"}) {
        EXPECT_FALSE(cv::is_valid_path_text(text)) << Narrow(text);
    }
}

// The length error comes as an HRESULT cast to a DWORD, while invalid characters come as the plain
// ERROR_BAD_PATHNAME.
const DWORD NameTooLong = static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE));

std::wstring CurrentDirectory() {
    wchar_t folder[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

struct TypedCase {
    std::wstring text;
    DWORD error;
    std::wstring qualified;  // when error is 0
};

std::ostream& operator<<(std::ostream& out, const TypedCase& c) {
    return out << c.text.size() << ':' << Narrow(c.text.substr(0, 60));
}

class TypedText : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedText, IsQualifiedOrRefusedWithTheErrorToShow) {
    std::wstring qualified = L"untouched";
    // An empty root parent puts no bound on the path. On error the output must keep its old value.
    EXPECT_EQ(cv::qualify_typed_path(GetParam().text, L"", qualified), GetParam().error);
    EXPECT_EQ(qualified, GetParam().error == 0 ? GetParam().qualified : L"untouched");
}

// Surrounding blanks and a trailing backslash are dropped, ".." is resolved, and 259 characters
// pass while 260 and 261 are too long.
INSTANTIATE_TEST_SUITE_P(FolderBrowserPaths, TypedText,
                         ::testing::Values(TypedCase{L"  C:\\Apps\\Veltrano 7\\  ", 0, L"C:\\Apps\\Veltrano 7"},
                                           // A bare drive names the drive's root.
                                           TypedCase{L"D:", 0, L"D:\\"}, TypedCase{L"D:\\", 0, L"D:\\"},
                                           TypedCase{L"C:\\Apps\\..\\Other", 0, L"C:\\Other"},
                                           TypedCase{L"C:\\Apps\\bad*name", ERROR_BAD_PATHNAME, L""},
                                           TypedCase{L"C:\\Apps\\bad?name", ERROR_BAD_PATHNAME, L""},
                                           TypedCase{L"C:\\Apps\\bad|name", ERROR_BAD_PATHNAME, L""},
                                           TypedCase{PathOfLength(259, L"x"), 0, PathOfLength(259, L"x")},
                                           TypedCase{PathOfLength(260, L"x"), NameTooLong, L""},
                                           TypedCase{PathOfLength(261, L"x"), NameTooLong, L""}));

TEST(FolderBrowserPaths, AnEmptyTypedTextIsTheCurrentDirectory) {
    std::wstring qualified;
    // Text of blanks only qualifies to the current directory.
    ASSERT_EQ(cv::qualify_typed_path(L"   ", L"", qualified), 0u);
    EXPECT_EQ(qualified, CurrentDirectory());
}

class ProgramGroupText : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t programs[MAX_PATH] = {};
        // rootParent is the folder above the common Programs folder. The current directory is
        // saved, so TearDown can check that qualifying puts it back.
        ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, programs, CSIDL_COMMON_PROGRAMS, FALSE));
        ::PathRemoveFileSpecW(programs);
        rootParent = programs;
        before = CurrentDirectory();
    }
    void TearDown() override { EXPECT_EQ(CurrentDirectory(), before) << "the current directory came back"; }

    std::wstring rootParent;
    std::wstring before;
};

TEST_F(ProgramGroupText, RelativeNamesLieBelowTheParentOfThePrograms) {
    std::wstring qualified;
    // A relative name is resolved below rootParent. An absolute path inside it passes as it is.
    ASSERT_EQ(cv::qualify_typed_path(L"Programs\\Corvenna\\Veltrano 7", rootParent, qualified), 0u);
    EXPECT_EQ(qualified, rootParent + L"\\Programs\\Corvenna\\Veltrano 7");
    ASSERT_EQ(cv::qualify_typed_path(rootParent + L"\\Programs\\Corvenna", rootParent, qualified), 0u);
    EXPECT_EQ(qualified, rootParent + L"\\Programs\\Corvenna");
}

TEST_F(ProgramGroupText, PathsOutsideTheParentOfTheProgramsFail) {
    std::wstring qualified = L"untouched";
    // rootParent + "X" shares its leading characters, yet it is not below rootParent. "..\Outside"
    // climbs out of it, and "D:" is another drive. Every one of these fails.
    for (const std::wstring& text : {std::wstring(L"C:\\Elsewhere\\Veltrano 7"), std::wstring(L"..\\Outside"),
                                     rootParent + L"X\\Programs", std::wstring(L"D:")}) {
        EXPECT_EQ(cv::qualify_typed_path(text, rootParent, qualified), static_cast<DWORD>(ERROR_BAD_PATHNAME))
            << Narrow(text);
    }
    EXPECT_EQ(qualified, L"untouched");
}

TEST_F(ProgramGroupText, AParentThatCannotBeMadeCurrentFailsWithItsError) {
    std::wstring qualified;
    // A parent that does not exist returns the error from trying to make it current.
    const DWORD error = cv::qualify_typed_path(L"Programs", rootParent + L"\\Missing Folder", qualified);
    EXPECT_TRUE(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) << error;
}

}  // namespace
