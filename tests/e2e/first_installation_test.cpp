// A first installation of the demo payload on a clean machine, checked file by file, link by
// link and value by value.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include <regex>

#include "tests/e2e/first_installation_checks.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"
#include "tests/e2e/payload_table.h"

namespace {

using namespace e2e;

std::wstring Quoted(const std::wstring& path) {
    return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}


TEST(FirstInstallation, PlacesRecordsAndRegistersEverything) {
    const std::wstring folder = DefaultInstallFolder();
    const std::wstring menu = DefaultMenuFolder();
    const FirstInstallation expected(folder, menu, true, 1);
    const std::vector<PayloadFile>& files = expected.files();
    ASSERT_EQ(files.size(), 71u);

    const HostResult run = RunHost({L"/language", L"1"});
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.Status(), L"Click on 'Next' to continue.");

    // The details log: one line per step, each file with its quoted path; the temporary
    // files in the run's own folder, named with a lower-case UUID.
    const std::vector<std::wstring> steps = run.Steps();
    std::wstring runTemp;
    const std::wregex tempPattern(L"Copying File  (.*\\\\corvenna_\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-"
                                  L"[0-9a-f]{12}\\})\\\\.*");
    for (const std::wstring& line : steps) {
        std::wsmatch match;
        if (runTemp.empty() && std::regex_match(line, match, tempPattern)) runTemp = match[1].str();
    }
    std::vector<std::wstring> expectedSteps{L"Preparing Installation...OK"};
    for (const PayloadFile& file : files) {
        const std::wstring path = file.kind == cv::temporary ? runTemp + L"\\" + file.name : Quoted(file.destination);
        expectedSteps.push_back(L"Copying File  " + path + L"...OK");
    }
    expectedSteps.push_back(L"Shortcuts Creation...OK");
    expectedSteps.push_back(std::wstring(DirectXText) + L"OK");
    expectedSteps.push_back(L"Registry Data Writing...OK");
    expectedSteps.push_back(L"Installation Data Writing...OK");
    EXPECT_EQ(steps, expectedSteps);

    // The run's temporary folder and every staged file are gone.
    EXPECT_EQ(runTemp.rfind(TempFolder(), 0), 0u) << "the run's temporary folder: " << testing::PrintToString(runTemp);
    if (!runTemp.empty()) {
        EXPECT_FALSE(::PathFileExistsW(runTemp.c_str()));
    }
    EXPECT_TRUE(TempEntries(TempFolder() + L"corvenna_*").empty());
    EXPECT_TRUE(TempEntries(TempFolder() + L"cv*.tmp").empty());

    expected.ExpectOnTheMachine();
}

}  // namespace
