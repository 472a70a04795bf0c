// The run's private temporary folder: the DirectX setup library is loaded from it and the
// earlier files are staged in it, not in the user's %TEMP% beside it, where a process
// without administrator rights could change them between their writing and their use.
#include <gtest/gtest.h>

#include <windows.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/common/file_security.h"
#include "tests/common/planted_link.h"
#include "tests/common/scratch_folder.h"
#include "tests/common/temp_folder_override.h"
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

// The run's folder name as the regular expression of a path below folder.
std::wstring RunFolderPattern(const std::wstring& folder) {
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    return std::regex_replace(base, std::wregex(LR"([\\.^$|()\[\]{}*+?])"), L"\\$&") +
           LR"(corvenna_\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\})";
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
    const std::wregex loadedFrom(RunFolderPattern(TempFolder()) + LR"(\\DSetup\.dll)", std::regex::icase);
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

// The user's %TEMP% is a link that the user points elsewhere once the run's folder is made:
// nothing of the run follows it, neither the files written into the run's folder nor the
// library loaded from there.
TEST(TemporaryFolder, ATemporaryFolderLinkRetargetedMidRunLeadsNothingElsewhere) {
    StartDisplay();
    const std::wstring real = L"C:\\realtemp", users = L"C:\\usertemp", link = L"C:\\templink";
    boost::filesystem::create_directories(real);
    boost::filesystem::create_directories(users);
    test::PlantLink(link, real);
    test::ScratchFolder scratch;
    const std::wstring reportPath = scratch / L"dsetup.txt";
    ASSERT_TRUE(::SetEnvironmentVariableW(L"E2E_DSETUP_REPORT", reportPath.c_str()));

    std::atomic<bool> running{true};
    std::wstring retargetedTo;
    std::thread user([&] {
        while (running) {
            for (const auto& entry : boost::filesystem::directory_iterator(real)) {
                const std::wstring name = entry.path().filename().wstring();
                if (name.rfind(L"corvenna_", 0) != 0) continue;
                retargetedTo = users + L"\\" + name;
                boost::filesystem::create_directories(retargetedTo);
                test::PlantLink(link, users);
                return;
            }
            ::Sleep(1);
        }
    });
    HostResult run;
    {
        const test::TempFolderOverride temp(link);
        run = RunHost({L"/language", L"1", L"/payload", VariantPayloadPath(L"dsetup_fails")});
    }
    running = false;
    user.join();
    ::SetEnvironmentVariableW(L"E2E_DSETUP_REPORT", nullptr);

    ASSERT_FALSE(retargetedTo.empty()) << "the run's folder never appeared\n" << run.output;
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(boost::filesystem::exists(retargetedTo) && boost::filesystem::is_empty(retargetedTo))
        << "the run wrote into, or removed, the user's folder";
    const std::optional<std::wstring> report = ReadUtf16File(reportPath);
    ASSERT_TRUE(report) << "the DirectX setup library did not run\n" << run.output;
    const std::vector<std::wstring> module = Words(*report, L"module ");
    ASSERT_EQ(module.size(), 1u) << testing::PrintToString(*report);
    const std::wregex loadedFrom(RunFolderPattern(real) + LR"(\\DSetup\.dll)", std::regex::icase);
    EXPECT_TRUE(std::regex_match(module.front(), loadedFrom)) << testing::PrintToString(module.front());
    test::RemoveLink(link);
}

}  // namespace

