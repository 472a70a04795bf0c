// The product's names, its version, and the lookup of an earlier installation's program.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "app/product.h"
#include "support/registry.h"
#include "tests/common/test_environment.h"

namespace {

// ProductTitle(true) is the bare product name and ProductTitle(false) appends the label, while
// product_key_name maps 775 to the key name and rejects 0 with a std::logic_error whose what() is
// "logic error".
TEST(Product, TitlesAndKeyName) {
    EXPECT_EQ(ProductTitle(true), L"" CV_PRODUCT_NAME);
    EXPECT_EQ(ProductTitle(false), L"" CV_PRODUCT_NAME " " CV_PRODUCT_LABEL);
    EXPECT_EQ(product_key_name(775), L"" CV_PRODUCT_KEY_NAME);
    // FAIL is reached only if product_key_name(0) returns normally; any std::logic_error skips it
    // and has its message checked.
    try {
        product_key_name(0);
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "logic error");
    }
}

// Changes HKLM: runs in a prefix of its own.
class ProductPath : public ::testing::Test {
protected:
    // Each test starts with a one-byte program file in the temporary folder, so a stored path can
    // point at a file that exists.
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        program_ = std::wstring(temp) + L"cv-product-test.exe";
        std::ofstream(program_.c_str()) << "x";
    }
    void TearDown() override {
        ::DeleteFileW(program_.c_str());
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Corvenna");
    }
    // The byte count includes the terminating null, e.g. a 10-character path is written as 22
    // bytes; a failed ASSERT_EQ leaves only Store, not the calling test.
    void Store(DWORD type, const std::wstring& text) {
        const cv::reg_key key = cv::reg_create_key(HKEY_LOCAL_MACHINE, L"Software\\Corvenna");
        ASSERT_EQ(::RegSetValueExW(key.get(), L"Veltrano 7 Path", 0, type,
                                   reinterpret_cast<const BYTE*>(text.c_str()),
                                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    std::wstring program_;
};

// Both a missing key and a key that exists without the value give an empty string rather than an
// error.
TEST_F(ProductPath, MissingKeyOrValueGivesEmpty) {
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Corvenna");
    EXPECT_EQ(read_product_path(775), L"");
    cv::reg_create_key(HKEY_LOCAL_MACHINE, L"Software\\Corvenna");
    EXPECT_EQ(read_product_path(775), L"");
}

TEST_F(ProductPath, RecordedExistingProgramIsFound) {
    Store(REG_SZ, program_);
    EXPECT_EQ(read_product_path(775), program_);
    // Unlike product_key_name(0), which throws, an unknown id here only yields an empty path.
    EXPECT_EQ(read_product_path(0), L"") << "an unknown product is not found, not an error";
}

// A recorded path whose file is gone counts as not found, and so does a REG_DWORD stored under the
// same value name.
TEST_F(ProductPath, DeletedProgramOrWrongTypeGivesEmpty) {
    Store(REG_SZ, program_);
    ::DeleteFileW(program_.c_str());
    EXPECT_EQ(read_product_path(775), L"");
    const cv::reg_key key = cv::reg_create_key(HKEY_LOCAL_MACHINE, L"Software\\Corvenna");
    const DWORD number = 7;
    ::RegSetValueExW(key.get(), L"Veltrano 7 Path", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    EXPECT_EQ(read_product_path(775), L"");
}

// productId is set before the first call; the second call still answers the path after the key is
// deleted, so the first answer is kept.
TEST_F(ProductPath, InstalledProgramPathIsEvaluatedOnce) {
    Store(REG_SZ, program_);
    productId = VeltranoProductId;
    EXPECT_EQ(InstalledProgramPath(), program_);
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Corvenna");
    EXPECT_EQ(InstalledProgramPath(), program_);
}

}  // namespace
