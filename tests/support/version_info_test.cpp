// Version blocks: this program's own, and the fixtures' flags, languages and absences.
#include <gtest/gtest.h>

#include "release_identity.h"
#include "support/ui_language.h"
#include "support/version_info.h"
#include "tests/common/test_environment.h"

namespace {

class VersionInfo : public ::testing::Test {
protected:
    // Clears the UI language override after each test so that the next one starts from the
    // default.
    void TearDown() override { cv::set_ui_language({}); }
    static void UseUiLanguage(LANGID id) { cv::set_ui_language({id, nullptr}); }
    static cv::version_info Fixture(const wchar_t* name) {
        return cv::version_info::from_file(test::FixturePath(name).c_str());
    }
};

// The module's own block must match the build's identity constants. An unknown string name gives
// an empty value. There must be exactly one translation, and the fixed info must have mask 0x3F
// with no flags set.
TEST_F(VersionInfo, OwnBlock) {
    const cv::version_info own = cv::version_info::from_module();
    EXPECT_EQ(own.file_version(), std::uint64_t{CV_INSTALLER_VERSION_NUMBER});
    EXPECT_EQ(own.display_string(), L"Install " CV_INSTALLER_LABEL);
    EXPECT_EQ(own.string_value(L"ApplicationId"), L"" CV_APPLICATION_ID);
    EXPECT_EQ(own.string_value(L"OriginalFilename"), L"" CV_INSTALLER_FILE_NAME);
    EXPECT_EQ(own.string_value(L"Missing"), L"");
    EXPECT_FALSE(own.legal_notice().empty());
    EXPECT_EQ(own.translation_list(), std::vector<std::wstring>{L"040004b0"});
    ASSERT_NE(own.fixed_info(), nullptr);
    EXPECT_EQ(own.fixed_info()->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(own.fixed_info()->dwFileFlags, 0u);
}

TEST_F(VersionInfo, ReleaseProgram) {
    const cv::version_info info = Fixture(L"fixture_release.exe");
    EXPECT_EQ(info.file_version(), std::uint64_t{CV_PRODUCT_VERSION_NUMBER});
    EXPECT_EQ(info.display_string(), L"" CV_PRODUCT_TITLE);
    EXPECT_EQ(info.translation_list(), std::vector<std::wstring>{L"040c04b0"});
}

// With the pre-release flag, only the final "bêta" becomes "beta", and it does so under the 0x0409
// and 0x0407 ids. Under 0x0C0C the marker is left as it is.
TEST_F(VersionInfo, PreReleaseBetaMarker) {
    const cv::version_info info = Fixture(L"fixture_prerelease.exe");
    UseUiLanguage(0x0409);
    EXPECT_EQ(info.display_string(), L"Veltrano 7.04 b\u00eata 2 beta") << "only the last one changes";
    UseUiLanguage(0x0407);
    EXPECT_EQ(info.display_string(), L"Veltrano 7.04 b\u00eata 2 beta");
    UseUiLanguage(0x0C0C);
    EXPECT_EQ(info.display_string(), L"Veltrano 7.04 b\u00eata 2 b\u00eata") << "French keeps it";
}

// Each of the private and debug flags adds an en-dash suffix. A flag outside dwFileFlagsMask is
// ignored.
TEST_F(VersionInfo, PrivateAndDebugFlags) {
    EXPECT_EQ(Fixture(L"fixture_private_debug.exe").display_string(),
              L"" CV_PRODUCT_TITLE " \u2013 Private \u2013 Debug");
    EXPECT_EQ(Fixture(L"fixture_masked_flags.exe").display_string(), L"" CV_PRODUCT_TITLE)
        << "flags outside the mask are not set";
}

// A block with only ANSI strings still yields the fixed version, but it has no translations, so
// every string is empty. A file with no version resource, or a missing file, yields zero, a null
// fixed_info and an empty display.
TEST_F(VersionInfo, MissingPartsGiveEmptyValues) {
    const cv::version_info ansi = Fixture(L"fixture_ansi_only.exe");
    EXPECT_EQ(ansi.file_version(), 0x0007000400040001ULL);
    EXPECT_TRUE(ansi.translation_list().empty());
    EXPECT_EQ(ansi.product_name(), L"");
    EXPECT_EQ(ansi.display_string(), L"");

    for (const wchar_t* name : {L"fixture_no_version.exe", L"missing.exe"}) {
        const cv::version_info none = Fixture(name);
        EXPECT_EQ(none.file_version(), 0u) << name;
        EXPECT_EQ(none.fixed_info(), nullptr) << name;
        EXPECT_EQ(none.display_string(), L"") << name;
    }
}

// The block moves with the record, and the moved-from record reads as empty.
TEST_F(VersionInfo, MovedRecordKeepsItsBlock) {
    cv::version_info first = Fixture(L"fixture_release.exe");
    cv::version_info second = std::move(first);
    EXPECT_EQ(second.display_string(), L"" CV_PRODUCT_TITLE);
    EXPECT_EQ(first.file_version(), 0u);
}

// The second argument follows the first after a blank. The pre-release flag turns "bêta" into
// "beta". The debug flag appends " – Debug" even when the first argument is empty.
TEST(VersionDisplay, CompositionRule) {
    EXPECT_EQ(cv::compose_version_display(L"Install", L"", 0, false), L"Install");
    EXPECT_EQ(cv::compose_version_display(L"", L"", VS_FF_DEBUG, false), L" \u2013 Debug");
    EXPECT_EQ(cv::compose_version_display(L"X", L"b\u00eata", VS_FF_PRERELEASE, false), L"X beta");
    EXPECT_EQ(cv::compose_version_display(L"X", L"b\u00eata", 0, false), L"X b\u00eata");
}

}  // namespace
