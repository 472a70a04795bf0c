// A sample of the demo payload that the user changed, and what an installation that finds it
// must leave.
#include "tests/e2e/users_sample.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "support/paths.h"
#include "tests/e2e/installation_checks.h"

namespace e2e {

// Collects the payload's sample entries in table order and needs at least two of them. The first
// one is overwritten with the user's text. The last one is kept as the untouched sample, so with
// exactly two samples each entry has one role.
EditedSample EditOneSample() {
    std::vector<PayloadFile> samples;
    for (const PayloadFile& file : ReadPayloadTable(DemoPayloadPath(), DefaultInstallFolder())) {
        if (file.kind == cv::sample) samples.push_back(file);
    }
    if (samples.size() < 2) throw std::runtime_error("the demo payload has fewer than two samples");
    const EditedSample sample{samples.front().destination, samples.back()};
    ::SetFileAttributesW(sample.path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Attributes such as read-only, which an installed file may carry, are cleared first so the
    // write can replace the file's bytes.
    WriteBytes(sample.path, UsersSampleText);
    return sample;
}

void ExpectUsersSampleKept(const HostResult& run, const EditedSample& sample) {
    EXPECT_EQ(ReadBytes(sample.path), UsersSampleText);
    const std::vector<std::wstring> steps = run.Steps();
    // The details line must match exactly, with two spaces before the path as cv::quote_spaces
    // writes it.
    const std::wstring kept = L"Keeping your own File  " + cv::quote_spaces(sample.path) + L"...OK";
    EXPECT_EQ(std::count(steps.begin(), steps.end(), kept), 1) << testing::PrintToString(run.output);
    // This counts every step that names the path, the kept line included. Any further copy, delete
    // or other step on the user's file raises the count above one.
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                            [&](const std::wstring& step) { return step.find(sample.path) != std::wstring::npos; }),
              1)
        << "nothing else is done to the user's sample" << testing::PrintToString(run.output);

    const std::wstring written = L"Copying File  " + cv::quote_spaces(sample.untouched.destination) + L"...OK";
    EXPECT_EQ(std::count(steps.begin(), steps.end(), written), 1) << testing::PrintToString(run.output);
    // The untouched sample must hold the payload's bytes again, which the check compares through
    // the CRC recorded in the table.
    std::uint32_t crc = 0;
    ASSERT_TRUE(FileCrc(sample.untouched.destination, crc)) << sample.untouched.destination;
    EXPECT_EQ(crc, sample.untouched.crc) << sample.untouched.destination;
    // A missing log reads as empty. The check that follows then passes and the next one fails.
    const std::wstring log = ReadUtf16File(DefaultInstallFolder() + L"\\Uninstall.ulog").value_or(L"");
    EXPECT_EQ(log.find(L" -- " + sample.path + L"\r\n"), std::wstring::npos) << testing::PrintToString(log);
    EXPECT_NE(log.find(L":0104:1 -- " + sample.untouched.destination + L"\r\n"), std::wstring::npos)
        << testing::PrintToString(log);
}

}  // namespace e2e
