// Destination placeholders: the token table, the samples folder and the shared folders.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "engine/archive_sink.h"
#include "engine/compress_error.h"
#include "engine/destination_tokens.h"
#include "engine/shell_folder.h"
#include "tests/common/test_environment.h"
#include "tests/engine/archive_builder.h"

namespace {

// The error code the engine raises for every destination, token or folder it refuses; each failing
// case below is compared with it.
const std::error_code Unexpected = cv::make_error_code(cv::compress_errc::unexpected);
// The installation folder given to every sink: each <InstallPath> case expects a path built from
// it, and the ".." cases must stay at or below it.
const std::wstring Install = L"C:\\Program Files\\Corvenna\\Veltrano 7";

// The HRESULT is not checked, and the buffer starts zeroed, so a folder the shell cannot give
// comes back as an empty string.
std::wstring Shell(int csidl) {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// The callback answers proceed to every notification, so resolving a destination is never held up
// by one; each test passes only the samples name or temporary folder it needs.
cv::archive_sink Sink(const std::wstring& sample = L"Veltrano Examples", const std::wstring& temporary = L"C:\\Temp\\corvenna_{x}") {
    return cv::archive_sink(Install, sample, temporary, [](const cv::notification&) { return cv::notification::result::proceed; });
}

using test::CodeOf;

// The folders as a user finds them on the machine, from its environment and the layout that
// every profile has.
TEST(DestinationTokens, ResolveToTheirFolders) {
    // The expected folders come from environment variables and the fixed profile layout, not from
    // the code under test.
    const std::wstring profile = test::Environment(L"USERPROFILE");
    const std::wstring everyone = test::Environment(L"PUBLIC");
    const std::wstring windows = test::Environment(L"SystemRoot");
    // Without these variables every expectation would shrink to a bare suffix such as "\\Desktop",
    // so the test stops instead.
    ASSERT_FALSE(profile.empty() || everyone.empty() || windows.empty());
    // Each pair is a destination and its expected path. A trailing backslash is dropped; text
    // without a leading token, with a token only in the middle, or with an unclosed "<" passes
    // through unchanged; the empty string stays empty.
    const std::pair<const wchar_t*, std::wstring> cases[] = {
        {L"<InstallPath>\\Lang", Install + L"\\Lang"},
        {L"<InstallPath>", Install},
        {L"<InstallPath>\\Lang\\", Install + L"\\Lang"},
        {L"<Temporary>", L"C:\\Temp\\corvenna_{x}"},
        {L"<ProgramFiles>\\Corvenna", test::Environment(L"ProgramFiles") + L"\\Corvenna"},
        {L"<ProgramCommon>", test::Environment(L"ProgramFiles") + L"\\Common Files"},
        {L"<CommonData>\\Corvenna\\Materials", L"C:\\ProgramData\\Corvenna\\Materials"},
        {L"<UserData>\\Corvenna\\Veltrano 7", profile + L"\\AppData\\Roaming\\Corvenna\\Veltrano 7"},
        {L"<CommonDocuments>", everyone + L"\\Documents"},
        {L"<Documents>\\Veltrano", profile + L"\\Documents\\Veltrano"},
        {L"<CommonDesktop>", everyone + L"\\Desktop"},
        {L"<Desktop>", profile + L"\\Desktop"},
        {L"<WinDir>", windows},
        {L"<System>", windows + L"\\system32"},
        {L"C:\\Data", L"C:\\Data"},
        {L"Data\\<InstallPath>", L"Data\\<InstallPath>"},
        {L"", L""},
        {L"<Install", L"<Install"},
    };
    // A fresh sink per case keeps the folders one case registers from reaching the next.
    for (const auto& [destination, expected] : cases) {
        auto sink = Sink();
        EXPECT_EQ(sink.resolve_destination(destination), expected) << destination;
    }
}

// An empty temporary folder makes <Temporary> resolve to the installation folder itself.
TEST(DestinationTokens, TemporaryFallsBackToTheInstallationFolder) {
    auto sink = Sink(L"Veltrano Examples", L"");
    EXPECT_EQ(sink.resolve_destination(L"<Temporary>"), Install);
}

// Names match with their exact letter case, and "<>" is no token; each of these throws rather than
// passing through as plain text.
TEST(DestinationTokens, UnknownTokenOrOtherLetterCaseFails) {
    for (const wchar_t* destination : {L"<Nowhere>", L"<installpath>\\Lang", L"<COMMONDATA>", L"<>"}) {
        auto sink = Sink();
        EXPECT_EQ(CodeOf([&] { sink.resolve_destination(destination); }), Unexpected) << destination;
    }
}

// ".." elements are folded before the check, so they may climb inside the token's folder but never
// to it from outside or above it; for example "a\\b\\..\\..\\c" folds to just "c" below the
// installation folder.
TEST(DestinationTokens, ParentElementsStayInsideTheTokensFolder) {
    const std::pair<const wchar_t*, std::wstring> inside[] = {
        {L"<InstallPath>\\Lang\\..\\Data", Install + L"\\Data"},
        {L"<InstallPath>\\Lang\\..", Install},
        {L"<InstallPath>\\a\\b\\..\\..\\c", Install + L"\\c"},
    };
    // "Lang\\.." lands on the token's folder itself, which is still accepted.
    for (const auto& [destination, expected] : inside) {
        auto sink = Sink();
        EXPECT_EQ(sink.resolve_destination(destination), expected) << destination;
    }
    // Each of these reaches the parent of its token's folder or beyond; the forward-slash form is
    // refused as well.
    for (const wchar_t* destination : {L"<InstallPath>\\..", L"<InstallPath>\\..\\..\\Windows",
                                       L"<InstallPath>\\Lang\\..\\..\\Veltrano 6", L"<Temporary>\\..",
                                       L"<CommonData>\\Corvenna\\..\\..\\Startup", L"<InstallPath>/../x"}) {
        auto sink = Sink();
        EXPECT_EQ(CodeOf([&] { sink.resolve_destination(destination); }), Unexpected) << destination;
    }
}

// The table's order is checked name by name; <SamplePath> is listed even though the resolution
// table above has no case for it.
TEST(DestinationTokens, TableIsInTestOrderAndExact) {
    std::vector<std::wstring_view> names;
    for (const auto& token : cv::destination_tokens()) names.push_back(token.name);
    EXPECT_EQ(names, (std::vector<std::wstring_view>{L"<InstallPath>", L"<SamplePath>", L"<ProgramFiles>", L"<ProgramCommon>",
                                                     L"<CommonData>", L"<UserData>", L"<CommonDocuments>", L"<Documents>",
                                                     L"<CommonDesktop>", L"<Desktop>", L"<WinDir>", L"<System>",
                                                     L"<Temporary>"}));
    // Lookup is exact: <CommonData> falls back to CSIDL_APPDATA, <UserData> has no fallback, and
    // "<Commondata>", differing only in case, finds nothing.
    EXPECT_EQ(cv::find_destination_token(L"<CommonData>")->fallback, CSIDL_APPDATA);
    EXPECT_FALSE(cv::find_destination_token(L"<UserData>")->has_fallback);
    EXPECT_EQ(cv::find_destination_token(L"<Commondata>"), nullptr);
}

// Resolving below <CommonData> registers each folder from the first element under the token down
// to the destination, outermost first, none of them handled yet.
TEST(SharedFolders, CommonDataRegistersEveryFolderBelowTheTokenOnce) {
    auto sink = Sink();
    const std::wstring common = Shell(CSIDL_COMMON_APPDATA);
    // A two-level destination gives two entries: its first level and its full path.
    sink.resolve_destination(L"<CommonData>\\Corvenna\\Veltrano 7");
    ASSERT_EQ(sink.shared_folders().size(), 2u);
    EXPECT_EQ(sink.shared_folders()[0].path, common + L"\\Corvenna");
    EXPECT_EQ(sink.shared_folders()[1].path, common + L"\\Corvenna\\Veltrano 7");
    EXPECT_FALSE(sink.shared_folders()[0].handled);
    // The same path again, and one differing only in letter case, add nothing; a new sibling adds
    // just itself, because its parent is already registered, bringing the count to 3.
    sink.resolve_destination(L"<CommonData>\\Corvenna\\Veltrano 7");
    sink.resolve_destination(L"<CommonData>\\CORVENNA");
    EXPECT_EQ(sink.shared_folders().size(), 2u);
    sink.resolve_destination(L"<CommonData>\\Corvenna\\Materials");
    EXPECT_EQ(sink.shared_folders().size(), 3u);
}

// Install, user data, temporary, program files, an absolute samples folder and a plain path
// register nothing.
TEST(SharedFolders, OnlyTheSharedTokensRegister) {
    auto sink = Sink(L"C:\\Samples");
    for (const wchar_t* destination : {L"<InstallPath>\\Lang", L"<UserData>\\Corvenna", L"<Temporary>", L"<SamplePath>\\x",
                                       L"<ProgramFiles>\\Corvenna", L"C:\\Data\\x"})
        sink.resolve_destination(destination);
    EXPECT_TRUE(sink.shared_folders().empty());
    // Each of the two common tokens adds its one folder, two in all.
    sink.resolve_destination(L"<CommonDocuments>\\Corvenna");
    sink.resolve_destination(L"<CommonDesktop>\\Corvenna");
    EXPECT_EQ(sink.shared_folders().size(), 2u);
}

// The relative samples name is joined to the common desktop; only the samples folder itself is
// registered, not the folders below it, and resolving twice registers it once.
TEST(SamplesFolder, RelativeNameGoesOnTheCommonDesktopAndIsShared) {
    auto sink = Sink(L"Veltrano Examples");
    const std::wstring base = Shell(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Veltrano Examples";
    EXPECT_EQ(sink.resolve_destination(L"<SamplePath>"), base);
    EXPECT_EQ(sink.resolve_destination(L"<SamplePath>\\Projects\\House"), base + L"\\Projects\\House");
    ASSERT_EQ(sink.shared_folders().size(), 1u);
    EXPECT_EQ(sink.shared_folders()[0].path, base);
}

// An absolute samples path is used unchanged and registers nothing.
TEST(SamplesFolder, AbsolutePathIsUsedAsItIs) {
    auto sink = Sink(L"D:\\Samples");
    EXPECT_EQ(sink.resolve_destination(L"<SamplePath>\\x"), L"D:\\Samples\\x");
    EXPECT_TRUE(sink.shared_folders().empty());
}

// An empty samples name is the common desktop itself, which is not registered.
TEST(SamplesFolder, EmptyNameIsTheCommonDesktop) {
    auto sink = Sink(L"");
    EXPECT_EQ(sink.resolve_destination(L"<SamplePath>"), Shell(CSIDL_COMMON_DESKTOPDIRECTORY));
    EXPECT_TRUE(sink.shared_folders().empty());
}

// A leading backslash without a drive still counts as relative: the name is joined to the common
// desktop and registered.
TEST(SamplesFolder, RootedButDriveLessNameIsJoinedToTheDesktop) {
    auto sink = Sink(L"\\Samples");
    EXPECT_EQ(sink.resolve_destination(L"<SamplePath>"), Shell(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Samples");
    EXPECT_EQ(sink.shared_folders().size(), 1u);
}

// The second folder is used only when the third argument is true and the first folder cannot be
// found; a missing first folder without that permission, or with a missing second one, throws the
// unexpected code.
TEST(ShellFolder, FallsBackOnlyWhenAsked) {
    constexpr int Missing = 0xFF;  // no such folder
    EXPECT_EQ(cv::shell_folder(CSIDL_APPDATA, Missing, false), Shell(CSIDL_APPDATA));
    EXPECT_EQ(cv::shell_folder(Missing, CSIDL_APPDATA, true), Shell(CSIDL_APPDATA));
    EXPECT_EQ(CodeOf([] { cv::shell_folder(Missing, CSIDL_APPDATA, false); }), Unexpected);
    EXPECT_EQ(CodeOf([] { cv::shell_folder(Missing, Missing, true); }), Unexpected);
}

}  // namespace
