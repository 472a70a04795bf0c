// What the install sequence shows and passes on: failure codes, percentages, the product's
// registration command line.
#include <gtest/gtest.h>

#include "engine/compress_error.h"
#include "engine/failure_text.h"
#include "engine/registration_command.h"
#include "tests/common/grouping_locale.h"

namespace {

// A category digit comes first: 1 for system codes and 2 for generic codes, each with eight
// uppercase hex digits (112 gives 1:00000070); compress codes give a digit alone, and unexpected
// shares 7 with codes of any other category.
TEST(ExtractionErrorText, OneFormPerCategory) {
    const struct {
        std::error_code code;
        const wchar_t* text;
    } cases[] = {
        {{5, std::system_category()}, L"1:00000005"},
        {{112, std::system_category()}, L"1:00000070"},
        {{static_cast<int>(0x80070020), std::system_category()}, L"1:80070020"},
        {{13, std::generic_category()}, L"2:0000000D"},
        {cv::make_error_code(cv::compress_errc::invalid_checksum), L"3"},
        {cv::make_error_code(cv::compress_errc::unknown), L"4"},
        {cv::make_error_code(cv::compress_errc::interrupted), L"5"},
        {cv::make_error_code(cv::compress_errc::unexpected), L"7"},
        {std::make_error_code(std::io_errc::stream), L"7"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractionErrorText(c.code), c.text) << c.code.message();
}

// The percentage rounds to nearest, so 5 of 1000 gives 1, but stays at 99 until the last byte: 995
// of 1000 would round to 100 yet gives 99.
TEST(ProgressPercent, ReachesHundredOnlyWithTheLastByte) {
    EXPECT_EQ(ProgressPercent(995, 1000), 99);
    EXPECT_EQ(ProgressPercent(994, 1000), 99);
    EXPECT_EQ(ProgressPercent(1000, 1000), 100);
    EXPECT_EQ(ProgressPercent(0, 1000), 0);
    EXPECT_EQ(ProgressPercent(5, 1000), 1);
    EXPECT_EQ(ProgressPercent(31'676'007, 31'676'008), 99);
    EXPECT_EQ(ProgressPercent(0, 0), 100) << "an empty archive is complete, not a division by zero";
}

// The program path is quoted where it holds a space; /update= follows only for a nonzero value,
// written as 16 lowercase hex digits.
TEST(RegistrationCommandLine, QuotesAndUpdateSwitch) {
    EXPECT_EQ(RegistrationCommandLine(L"C:\\Program Files\\Corvenna\\Veltrano 7\\Veltrano.exe", 0),
              L"\"C:\\Program Files\\Corvenna\\Veltrano 7\\Veltrano.exe\" /Register /Background");
    EXPECT_EQ(RegistrationCommandLine(L"D:\\Apps\\Veltrano.exe", 0x0007000300020001ULL),
              L"D:\\Apps\\Veltrano.exe /Register /Background /update=0007000300020001");
    EXPECT_EQ(RegistrationCommandLine(L"D:\\V.exe", 0xABCDULL), L"D:\\V.exe /Register /Background /update=000000000000abcd");
}

// Eight lowercase hex digits, then the call's name in parentheses: 0xCE gives 000000ce, in
// contrast with the uppercase digits of ExtractionErrorText.
TEST(StepErrorText, CodeInHexadecimalAndTheCallsName) {
    EXPECT_EQ(StepErrorText(0xCE, L"GetTempPath"), L"000000ce (GetTempPath)");
    EXPECT_EQ(StepErrorText(0x80070005u, L"PathAppend"), L"80070005 (PathAppend)");
}

// With a digit-grouping locale set for the process, numbers still come out ungrouped: 123456 gives
// 0001e240 and 1234 gives 1:000004D2.
TEST(NumbersInTexts, IgnoreTheProcessLocale) {
    const test::GroupingLocale grouping;
    EXPECT_EQ(RegistrationCommandLine(L"D:\\V.exe", 0x0007000300020001ULL),
              L"D:\\V.exe /Register /Background /update=0007000300020001");
    EXPECT_EQ(StepErrorText(123456, L"GetTempPath"), L"0001e240 (GetTempPath)");
    EXPECT_EQ(ExtractionErrorText(cv::make_error_code(cv::compress_errc::unexpected)), L"7");
    EXPECT_EQ(ExtractionErrorText({1234, std::system_category()}), L"1:000004D2");
}

}  // namespace
