// The run's private temporary folder: the DirectX setup library is loaded from it and the
// earlier files are staged in it, not in the user's %TEMP% beside it, where a process
// without administrator rights could change them between their writing and their use.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <regex>
#include <sstream>

#include "tests/common/file_security.h"
#include "tests/common/scratch_folder.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"
#include "tests/e2e/payload_table.h"

namespace {

using namespace e2e;

constexpr const wchar_t* PrivateAccessList = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

// The words of the report's line that starts with key.
std::vector<std::wstring> Words(const std::wstring& report, const std::wstring& key) {
    for (const std::wstring& line : Lines(report)) {
        if (line.rfind(key, 0) != 0) continue;
        std::vector<std::wstring> words;
        std::wistringstream stream(line.substr(key.size()));
        for (std::wstring word; stream >> word;) words.push_back(word);
        return words;
    }
    return {};
}

TEST(TemporaryFolder, WhatIsLoadedOrRestoredLivesInTheRunsOwnFolder) {
    StartDisplay();
    const std::vector<std::wstring> arguments{L"/language", L"1", L"/payload", VariantPayloadPath(L"dsetup_fails")};
    // The earlier installation, whose program files the second run stages aside.
    ASSERT_EQ(RunHost(arguments).exitCode, 0u);

    test::ScratchFolder scratch;
    const std::wstring reportPath = scratch / L"dsetup.txt";
    ASSERT_TRUE(::SetEnvironmentVariableW(L"E2E_DSETUP_REPORT", reportPath.c_str()));
    const HostResult run = RunHost(arguments);
    ::SetEnvironmentVariableW(L"E2E_DSETUP_REPORT", nullptr);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    const std::optional<std::wstring> report = ReadUtf16File(reportPath);
    ASSERT_TRUE(report) << "the DirectX setup library did not run";

    const std::vector<std::wstring> module = Words(*report, L"module ");
    ASSERT_EQ(module.size(), 1u) << testing::PrintToString(*report);
    const std::wregex loadedFrom(std::regex_replace(TempFolder(), std::wregex(LR"([\\.^$|()\[\]{}*+?])"), L"\\$&") +
                                 LR"(corvenna_\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}\\DSetup\.dll)",
                                 std::regex::icase);
    EXPECT_TRUE(std::regex_match(module.front(), loadedFrom)) << testing::PrintToString(module.front());

    // The earlier installation's program files (and its links), staged in the folder, none
    // beside it.
    const std::vector<std::wstring> inFolder = Words(*report, L"folder");
    const auto staged = std::count_if(inFolder.begin(), inFolder.end(), [](const std::wstring& name) {
        return name.rfind(L"cv", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == L".tmp";
    });
    EXPECT_GE(staged, 2) << testing::PrintToString(*report);
    EXPECT_TRUE(Words(*report, L"temp").empty()) << testing::PrintToString(*report);

    // Only Administrators and SYSTEM may use the folder: shown where the system keeps access lists.
    if (!test::KeepsAccessLists()) {
        std::printf("skipped: the folder's access list: %s\n", test::NoAccessListsKept);
    } else {
        EXPECT_EQ(Words(*report, L"acl "), std::vector<std::wstring>{PrivateAccessList});
    }
}

}  // namespace
