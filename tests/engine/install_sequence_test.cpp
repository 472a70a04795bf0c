// The install sequence without a window: what it reports through its progress interface and
// what it leaves on the machine, on success, on a damaged payload and on a throw after the
// extraction; the log's lines that a display holds back. Writes the Uninstall and maker's keys: runs in a prefix of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/install_context.h"
#include "app/language.h"
#include "app/message_ids.h"
#include "app/product.h"
#include "engine/archive_format.h"
#include "engine/install_sequence.h"
#include "release_identity.h"
#include "support/registry.h"
#include "support/uninstall_key.h"
#include "tests/common/scratch_folder.h"
#include "tests/common/temp_folder_override.h"
#include "tests/engine/archive_builder.h"

namespace {

// Everything the sequence reports, in order; a status text can be made to throw.
class RecordedProgress : public InstallProgress {
public:
    void Status(const std::wstring& text) override {
        statuses.push_back(text);
        if (text == throwOn) throw std::runtime_error("the progress display failed");
    }
    void FileStatus(const std::wstring& text) override { statuses.push_back(text); }
    void Details(const std::wstring& text) override { details += text; }
    void Separator() override { ++separators; }
    void StepResult(bool succeeded) override { results.push_back(succeeded); }
    void Percent(int percent) override { percents.push_back(percent); }
    void PumpMessages() override { ++pumps; }
    HWND OwnerWindow() const override { return nullptr; }

    std::wstring throwOn;
    std::vector<std::wstring> statuses;
    std::wstring details;
    std::vector<bool> results;
    std::vector<int> percents;
    int separators = 0;
    int pumps = 0;
};

PayloadSource PayloadOf(const std::string& bytes) {
    return [bytes] {
        cv::payload source;
        source.stream = std::make_unique<std::istringstream>(bytes, std::ios::in | std::ios::binary);
        return source;
    };
}

std::string ProgramsArchive() {
    return test::ArchiveBytes({
        {L"Veltrano.exe", L"<InstallPath>", "not a program", cv::program},
        {L"Uninstall.exe", L"<InstallPath>", "not an uninstaller", cv::uninstaller},
    });
}

std::string ProgramsPayload() { return test::Bzip2(ProgramsArchive()); }

// A display that holds the log's texts while the sequence asks it to, as the progress page does.
class HoldingProgress : public RecordedProgress {
public:
    void Details(const std::wstring& text) override { Take(text); }
    void StepResult(bool succeeded) override {
        Take(succeeded ? L"<ok>\r\n" : L"<failed>\r\n");
        RecordedProgress::StepResult(succeeded);
    }
    void HoldDetails(bool hold) override {
        held = hold;
        if (hold) return;
        log += waiting;
        waiting.clear();
    }

    bool held = false;
    std::wstring given;    // every text, in the order given
    std::wstring waiting;  // held back
    std::wstring log;      // what reached the log

private:
    void Take(const std::wstring& text) {
        given += text;
        (held ? waiting : log) += text;
    }
};

bool TempRunFolderLeft() {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    WIN32_FIND_DATAW found = {};
    const HANDLE search = ::FindFirstFileW((std::wstring(temp) + L"corvenna_{*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    ::FindClose(search);
    return true;
}

class Sequence : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguage(English);
        context.installFolder = scratch / L"Corvenna\\Veltrano 7";
        context.startMenuFolder = scratch / L"Menu";
    }
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, cv::uninstall_key_path(L"Veltrano 7").c_str());
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, cv::uninstall_key_path(L"Veltrano 7").c_str());
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, MakerKey);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, MakerKey);
    }

    test::ScratchFolder scratch;
    InstallContext context{L"CvSequenceTest.{6f1d}"};
    RecordedProgress progress;
};

TEST_F(Sequence, InstallsAndReportsEveryStep) {
    InstallSequence sequence(context, progress, PayloadOf(ProgramsPayload()));
    ASSERT_TRUE(sequence.Run()) << progress.details;

    const std::wstring program = context.installFolder + L"\\Veltrano.exe";
    const std::wstring uninstaller = context.installFolder + L"\\Uninstall.exe";
    EXPECT_TRUE(::GetFileAttributesW(program.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(::GetFileAttributesW(uninstaller.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_NE(::GetFileAttributesW((context.installFolder + L"\\Uninstall.ulog").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(TempRunFolderLeft());

    // Verification, two files, the registry (the stand-in program cannot register), the log.
    EXPECT_EQ(progress.results, (std::vector<bool>{true, true, true, false, true}));
    EXPECT_EQ(progress.separators, 1);
    ASSERT_FALSE(progress.percents.empty());
    EXPECT_EQ(progress.percents.front(), 0);
    EXPECT_EQ(progress.percents.back(), 100);
    EXPECT_GT(progress.pumps, 0);
    EXPECT_EQ(progress.statuses.back(), FormatLocalized(msg::ClickToContinue, LoadLocalizedString(msg::Next)));

    const cv::reg_key key = cv::reg_open_key(HKEY_LOCAL_MACHINE, cv::uninstall_key_path(L"Veltrano 7").c_str());
    ASSERT_TRUE(key);
    std::wstring text;
    ASSERT_TRUE(cv::reg_read_string(key.get(), L"UninstallString", text));
    EXPECT_EQ(text, uninstaller);
    ASSERT_TRUE(cv::reg_read_string(key.get(), L"DisplayName", text));
    EXPECT_EQ(text, L"" CV_PRODUCT_TITLE);
}

TEST_F(Sequence, DamagedPayloadLeavesNothing) {
    std::string payload = ProgramsPayload();
    payload[payload.size() / 2] ^= 0x55;
    InstallSequence sequence(context, progress, PayloadOf(payload));
    EXPECT_FALSE(sequence.Run());
    EXPECT_EQ(::GetFileAttributesW((scratch / L"Corvenna").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(progress.results, std::vector<bool>{false});
    EXPECT_EQ(progress.statuses.back(), FormatLocalized(msg::Failed, L"4"));
    EXPECT_TRUE(context.uninstallLog.entries.empty());
    EXPECT_FALSE(TempRunFolderLeft());
}

// A failure that no step expects, after the files are placed: the guard undoes them.
TEST_F(Sequence, AThrowAfterTheExtractionRollsBack) {
    progress.throwOn = LoadLocalizedString(msg::RegistryWriting);
    InstallSequence sequence(context, progress, PayloadOf(ProgramsPayload()));
    EXPECT_FALSE(sequence.Run()) << "the throw ends in a failed installation, not in the caller";
    EXPECT_EQ(::GetFileAttributesW((scratch / L"Corvenna").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the placed files and their folders are gone";
    EXPECT_TRUE(context.uninstallLog.entries.empty());
    EXPECT_FALSE(TempRunFolderLeft());
    EXPECT_EQ(progress.statuses.back(), FormatLocalized(msg::Failed, L"-1"));
}

// Before anything is recorded (here the first status text), a throw is reported all the same.
TEST_F(Sequence, AThrowBeforeTheExtractionIsReported) {
    progress.throwOn = LoadLocalizedString(msg::Preparing);
    InstallSequence sequence(context, progress, PayloadOf(ProgramsPayload()));
    EXPECT_FALSE(sequence.Run());
    EXPECT_EQ(progress.statuses.back(), FormatLocalized(msg::Failed, L"-1"));
    EXPECT_EQ(::GetFileAttributesW((scratch / L"Corvenna").c_str()), INVALID_FILE_ATTRIBUTES);
}

// GetTempPath takes 213 to 246 characters, but "corvenna_{uuid}" no longer fits under
// MAX_PATH: the installation fails instead of putting the temporary files elsewhere.
TEST_F(Sequence, ATemporaryFolderNameThatDoesNotFitFailsTheInstallation) {
    for (const std::size_t length : {213u, 230u, 246u}) {
        context.uninstallLog.entries.clear();
        RecordedProgress run;
        const test::TempFolderOverride temp(L"C:\\" + std::wstring(length - 4, L't') + L"\\");
        wchar_t reported[MAX_PATH] = {};
        ASSERT_EQ(::GetTempPathW(MAX_PATH, reported), length) << "GetTempPath does not report the long folder";
        const std::string payload = test::Bzip2(test::ArchiveBytes({
            {L"Veltrano.exe", L"<InstallPath>", "not a program", cv::program},
            {L"Uninstall.exe", L"<InstallPath>", "not an uninstaller", cv::uninstaller},
            {L"DSetup.dll", L"<Temporary>", "not a library", cv::temporary},
        }));
        InstallSequence sequence(context, run, PayloadOf(payload));
        EXPECT_FALSE(sequence.Run()) << length;
        ASSERT_FALSE(run.statuses.empty());
        EXPECT_NE(run.statuses.back().find(L" (PathAppend)"), std::wstring::npos) << run.statuses.back();
        EXPECT_EQ(::GetFileAttributesW((scratch / L"Corvenna").c_str()), INVALID_FILE_ATTRIBUTES) << length;
    }
}

// The run's folder must be made new: where it cannot be (here its parent is missing), the
// installation fails before it writes anything.
TEST_F(Sequence, ATemporaryFolderThatCannotBeMadeFailsTheInstallation) {
    const test::TempFolderOverride temp(scratch / L"Missing\\");
    InstallSequence sequence(context, progress, PayloadOf(ProgramsPayload()));
    EXPECT_FALSE(sequence.Run());
    ASSERT_FALSE(progress.statuses.empty());
    EXPECT_NE(progress.statuses.back().find(L" (CreateDirectory)"), std::wstring::npos) << progress.statuses.back();
    EXPECT_EQ(::GetFileAttributesW((scratch / L"Corvenna").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW((scratch / L"Missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(context.uninstallLog.entries.empty());
}

// The files' lines may wait for the log while the extraction runs, but the log has every one
// of them, in order, once the sequence is done: after a success and after a failed file.
class HeldDetails : public Sequence, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldDetails, TheLogHasEveryLineInOrderWhenTheSequenceEnds) {
    const bool damaged = GetParam();
    std::string archive = ProgramsArchive();
    if (damaged) archive.back() ^= 0x55;  // the last file's checksum fails after it was written
    HoldingProgress holding;
    InstallSequence sequence(context, holding, PayloadOf(test::Bzip2(archive)));
    EXPECT_EQ(sequence.Run(), !damaged);
    EXPECT_FALSE(holding.held);
    EXPECT_EQ(holding.log, holding.given);
    EXPECT_NE(holding.given.find(L"Uninstall.exe"), std::wstring::npos);
    EXPECT_EQ(holding.results.back(), !damaged);
}

INSTANTIATE_TEST_SUITE_P(SuccessAndFailure, HeldDetails, ::testing::Bool());

}  // namespace
