// An installation or an update ended at any instant, after any one of its journal records or
// changes or by another process, is undone by the next start (or, once its log was committed,
// stands complete), and a planted journal is refused.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <sddl.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/archive_format.h"
#include "engine/undo_roots.h"
#include "records/journal.h"
#include "release_identity.h"
#include "support/handles.h"
#include "support/registry.h"
#include "support/system_error.h"
#include "tests/common/file_security.h"
#include "tests/common/key_restore.h"
#include "tests/common/test_environment.h"
#include "tests/e2e/first_installation_checks.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"
#include "tests/e2e/machine_reset.h"
#include "tests/e2e/machine_state.h"
#include "tests/e2e/older_installation.h"
#include "tests/e2e/payload_table.h"
#include "tests/e2e/users_sample.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

const wchar_t* const Undone = L"recovery: undone";
// The run had committed its log: the next start finishes it.
const wchar_t* const Finished = L"recovery: finished";
// Where the next start looks for a journal: in the installer's own key, under the product key's name.
const wchar_t* const JournalKeyPath = L"Software\\Corvenna Setup";
const wchar_t* const JournalValue = L"Veltrano 7 Journal";
// Every so many ends, the next run is a whole installation instead of a recovery alone.
constexpr unsigned CompletedEvery = 8;

std::vector<std::wstring> With(std::vector<std::wstring> arguments, const std::vector<std::wstring>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

std::string Utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

std::wstring Lower(std::wstring text) {
    ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What a run does to the machine, from the machine it starts on.
struct Scenario {
    const char* name;
    std::vector<std::wstring> arguments;
    // Makes the machine that each run starts from, on the machine as the test found it.
    std::function<void()> setUp;
    // The run ended with the installation complete; result is the run that completed it.
    std::function<void(const HostResult&)> expectComplete;
};

// The differences after a recovery that Wine cannot avoid, taken out and printed: an Uninstall
// key that stood before the run cannot be restored where RegRestoreKeyW is a stub.
std::vector<std::wstring> WithoutWineLimits(const std::vector<std::wstring>& differences, const MachineState& before,
                                            bool restoresKeys, const std::string& where) {
    const std::wstring key = L"HKLM\\" + std::wstring(UninstallKeyPath);
    if (restoresKeys || before.registry.find(key) == before.registry.end()) return differences;
    std::vector<std::wstring> kept;
    std::vector<std::wstring> skipped;
    for (const std::wstring& line : differences)
        (line.find(key + L"\\") != std::wstring::npos ? skipped : kept).push_back(line);
    if (!skipped.empty())
        std::printf("%s: skipped %zu difference(s) in the Uninstall key: %s\n", where.c_str(), skipped.size(),
                    test::NoKeyRestore);
    return kept;
}

// Whether an ended run left on the machine anything of the installation, beyond the journal's own
// place (its private temporary folder, recorded in the installer's own key).
bool LeftItsWork(const MachineState& before, const MachineState& left) {
    const std::wstring privateFolders = Lower(TempFolder() + L"corvenna_");
    const std::wstring journalKey = L"HKLM\\" + std::wstring(JournalKeyPath);
    for (const std::wstring& line : Differences(before, left)) {
        const bool journals = Lower(line).find(privateFolders) != std::wstring::npos ||
                              line.find(journalKey + L"\\\\" + JournalValue) != std::wstring::npos ||
                              line == L"added: " + journalKey + L" (<key>)";
        if (!journals) return true;
    }
    return false;
}

class Machine {
public:
    explicit Machine(const Scenario& scenario) : scenario_(scenario) {
        StartDisplay();
        restoresKeys_ = test::RestoresSavedKeys(TempFolder() + L"cv_restore_probe.hive");
        pristine_ = TakeSnapshot();
        scenario_.setUp();
        before_ = TakeSnapshot();
    }

    // The picture of the machine as the next run finds it.
    const MachineState& before() const { return before_; }

    // After a run that left the machine other than the scenario starts from.
    void StartAgain() {
        const std::vector<std::wstring> remaining = TakeAwayWhatWasAdded(pristine_);
        ASSERT_TRUE(remaining.empty()) << "the machine cannot be given back to start again: "
                                       << testing::PrintToString(remaining);
        scenario_.setUp();
        before_ = TakeSnapshot();
    }

    // What changed since the picture before the ended run, beyond what Wine cannot avoid; with
    // nothing, the picture is renewed.
    std::vector<std::wstring> ChangedSinceBefore(const std::string& where) {
        MachineState after = TakeSnapshot();
        std::vector<std::wstring> differences =
            WithoutWineLimits(Differences(before_, after), before_, restoresKeys_, where);
        if (differences.empty()) before_ = std::move(after);
        return differences;
    }

private:
    const Scenario& scenario_;
    bool restoresKeys_ = false;
    MachineState pristine_;
    MachineState before_;
};

// After the next start alone: the machine stands as before the ended run, told as undone when
// the run had left its work (undoneTold), or, once the run had committed its log, with the
// installation complete; never anything in between.
void ExpectBeforeOrComplete(Machine& machine, const Scenario& scenario, const HostResult& next, bool undoneTold,
                            const std::string& where) {
    const bool undone = next.output.find(Undone) != std::wstring::npos;
    const bool finished = next.output.find(Finished) != std::wstring::npos;
    const std::vector<std::wstring> changed = machine.ChangedSinceBefore(where);
    if (changed.empty()) {
        EXPECT_FALSE(finished) << where << ": finished, yet the machine stands as before";
        if (undoneTold) EXPECT_TRUE(undone) << where << ": " << testing::PrintToString(next.output);
        return;
    }
    if (undone) {
        ADD_FAILURE() << where << ": undone, yet the machine does not stand as before: "
                      << testing::PrintToString(changed);
    } else {
        std::printf("%s: the machine does not stand as before; it must stand complete\n", where.c_str());
        scenario.expectComplete(next);
    }
    machine.StartAgain();
}

// For each kind of step and k = 1, 2, ... until the run ends by itself: the run ended right after
// its k-th step of that kind, then the next start undoes it (or, every few k, undoes it and
// installs whole, or is itself ended once first), and the machine is compared with its picture
// before the ended run.
void EndAfterEveryStep(const Scenario& scenario) {
    const Clock::time_point start = Clock::now();
    Machine machine(scenario);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    unsigned ends = 0;
    unsigned completions = 0;
    for (const std::string kind : {"recorded", "changed"}) {
        for (unsigned k = 1;; ++k) {
            const std::string step = kind + ":" + std::to_string(k);
            const std::string where = scenario.name + std::string(" ended after ") + step;
            ASSERT_LT(k, 400u) << where << ": the run never ends by itself";
            const HostResult ended = RunHost(With(scenario.arguments, {L"/end-after", std::wstring(step.begin(), step.end())}));
            if (ended.exitCode != 9) {
                // Not ended: this kind's every step was covered, and the run stands complete.
                EXPECT_EQ(ended.exitCode, 0u) << where << ": " << testing::PrintToString(ended.output);
                EXPECT_GT(k, 1u) << scenario.name << ": the run announced no step " << kind;
                scenario.expectComplete(ended);
                machine.StartAgain();
                ASSERT_FALSE(testing::Test::HasFatalFailure());
                std::printf("%s: %u step(s) %s\n", scenario.name, k - 1, kind.c_str());
                break;
            }
            ++ends;
            SCOPED_TRACE(where);
            const bool leftItsWork = LeftItsWork(machine.before(), TakeSnapshot());
            const bool complete = k % CompletedEvery == 0;
            // Now and then the recovery itself is ended after its first change: the next start
            // must finish it, without telling again what the ended one may already have told.
            const bool recoveryEnded = k % CompletedEvery == CompletedEvery / 2;
            if (recoveryEnded) {
                const HostResult cut = RunHost({L"/recover-only", L"/end-after", L"changed:1"});
                EXPECT_TRUE(cut.exitCode == 9 || cut.exitCode == 0) << testing::PrintToString(cut.output);
            }
            const HostResult next = RunHost(complete ? scenario.arguments : std::vector<std::wstring>{L"/recover-only"});
            EXPECT_EQ(next.exitCode, 0u) << testing::PrintToString(next.output);
            if (complete) {
                ++completions;
                if (leftItsWork && !recoveryEnded) {
                    EXPECT_TRUE(next.output.find(Undone) != std::wstring::npos ||
                                next.output.find(Finished) != std::wstring::npos)
                        << testing::PrintToString(next.output);
                }
                scenario.expectComplete(next);
                machine.StartAgain();
                ASSERT_FALSE(testing::Test::HasFatalFailure());
                continue;
            }
            ExpectBeforeOrComplete(machine, scenario, next, leftItsWork && !recoveryEnded, where);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
        }
    }
    std::printf("%s: %u ends covered, %u of them completed by the next run, in %.0f s\n", scenario.name, ends,
                completions, SecondsSince(start));
}

const std::wstring& EveryKindPayload() {
    static const std::wstring path = VariantPayloadPath(L"every_kind");
    return path;
}

// Nothing of the run's journal is left once its installation stands.
void ExpectNoJournalLeft() {
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, JournalKeyPath, JournalValue), std::nullopt);
    EXPECT_TRUE(TempEntries(TempFolder() + L"corvenna_*").empty()) << "the run's private folder is gone";
}

TEST(InterruptedInstallation, FirstInstallationEndedAfterAnyStepIsUndone) {
    const FirstInstallation expected(DefaultInstallFolder(), DefaultMenuFolder(), true, 1, EveryKindPayload());
    const Scenario scenario{"first installation",
                            {L"/language", L"1", L"/payload", EveryKindPayload()},
                            [] {},
                            [&expected](const HostResult& run) {
                                EXPECT_EQ(run.exitCode, 0u) << testing::PrintToString(run.output);
                                expected.ExpectOnTheMachine();
                                ExpectNoJournalLeft();
                            }};
    EndAfterEveryStep(scenario);
}

TEST(InterruptedInstallation, UpdateEndedAfterAnyStepIsUndone) {
    const std::wstring folder = DefaultInstallFolder();
    const std::vector<PayloadFile> files = ReadPayloadTable(EveryKindPayload(), folder);
    const std::wstring usersOwn = folder + L"\\My notes.txt";
    std::wstring sample;
    for (const PayloadFile& file : files) {
        if (file.kind == cv::sample && file.folder == L"<SamplePath>") sample = file.destination;
    }
    ASSERT_FALSE(sample.empty()) << "the payload has a sample";
    const Scenario scenario{
        "update",
        {L"/language", L"1", L"/payload", EveryKindPayload()},
        [&] {
            PlantOlderInstallation();
            const std::wstring samples = sample.substr(0, sample.find_last_of(L'\\'));
            EXPECT_EQ(::SHCreateDirectoryExW(nullptr, samples.c_str(), nullptr), ERROR_SUCCESS) << samples;
            WriteBytes(sample, UsersSampleText);
            WriteBytes(usersOwn, "the user's own notes");
        },
        [&](const HostResult& run) {
            EXPECT_EQ(run.exitCode, 0u) << testing::PrintToString(run.output);
            for (const PayloadFile& file : files) {
                if (file.kind != cv::program && file.kind != cv::uninstaller) continue;
                std::uint32_t crc = 0;
                EXPECT_TRUE(FileCrc(file.destination, crc) && crc == file.crc) << file.destination;
            }
            EXPECT_EQ(ReadBytes(sample), UsersSampleText);
            EXPECT_EQ(ReadBytes(usersOwn), "the user's own notes");
            EXPECT_FALSE(::PathFileExistsW((DefaultMenuFolder() + L"\\Veltrano 7.03.lnk").c_str()));
            EXPECT_TRUE(ReadLink(DefaultMenuFolder() + L"\\" CV_PRODUCT_TITLE ".lnk"));
            EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, UninstallKeyPath, L"DisplayName"), L"" CV_PRODUCT_TITLE);
            EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"Veltrano.Project.7", L"RegistrationCommand"),
                      L"\"" + folder + L"\\Veltrano.exe\" /Register /Background /update=0007000300020001");
            const std::wstring log = ReadUtf16File(folder + L"\\Uninstall.ulog").value_or(L"");
            EXPECT_NE(log.find(L"// Install " CV_PRODUCT_TITLE " -- Update (Veltrano 7.03)\r\n"), std::wstring::npos)
                << testing::PrintToString(log);
            ExpectNoJournalLeft();
        }};
    EndAfterEveryStep(scenario);
}

// Ended by another process at random instants of a first installation of the real payload: the
// recovery does not depend on the test's hook. A run that finished before its instant stands.
TEST(InterruptedInstallation, EndedFromOutsideAtRandomInstantsIsUndone) {
    constexpr int Ends = 6;
    const Clock::time_point start = Clock::now();
    const FirstInstallation expected(DefaultInstallFolder(), DefaultMenuFolder(), true, 1);
    const Scenario scenario{"first installation", {L"/language", L"1"}, [] {}, [&expected](const HostResult&) {
                                expected.ExpectOnTheMachine();
                                ExpectNoJournalLeft();
                            }};
    Machine machine(scenario);
    ASSERT_FALSE(HasFatalFailure());

    // A whole run first: how long one takes here.
    const Clock::time_point whole = Clock::now();
    const HostResult run = RunHost(scenario.arguments);
    const auto length = static_cast<DWORD>(SecondsSince(whole) * 1000);
    ASSERT_EQ(run.exitCode, 0u) << testing::PrintToString(run.output);
    scenario.expectComplete(run);
    machine.StartAgain();
    ASSERT_FALSE(HasFatalFailure());

    const std::wstring seedText = test::Environment(L"E2E_SEED");
    const unsigned seed = seedText.empty() ? static_cast<unsigned>(::GetTickCount()) : std::stoul(seedText);
    std::printf("seed %u (E2E_SEED=%u repeats these instants); a whole run takes %lu ms\n", seed, seed,
                static_cast<unsigned long>(length));
    std::mt19937 random(seed);
    // Most instants fall in the installation itself, a few in start-up: a run started again
    // finishes sooner than the first one, which checked the payload cold.
    std::uniform_int_distribution<DWORD> instant(length / 10, length * 2 / 3);
    for (int end = 0; end < Ends; ++end) {
        HostLaunch launch;
        launch.endAfter = instant(random);
        const std::string where = "ended from outside after " + std::to_string(*launch.endAfter) + " ms";
        const HostResult ended = RunHost(scenario.arguments, launch);
        if (ended.exitCode != 9) {
            EXPECT_EQ(ended.exitCode, 0u) << where << ": " << testing::PrintToString(ended.output);
            std::printf("%s: it had finished\n", where.c_str());
            scenario.expectComplete(ended);
            machine.StartAgain();
            ASSERT_FALSE(HasFatalFailure());
            continue;
        }
        const bool leftItsWork = LeftItsWork(machine.before(), TakeSnapshot());
        const HostResult next = RunHost({L"/recover-only"});
        EXPECT_EQ(next.exitCode, 0u) << where << ": " << testing::PrintToString(next.output);
        std::printf("%s: the next start printed %s\n", where.c_str(), testing::PrintToString(next.output).c_str());
        ExpectBeforeOrComplete(machine, scenario, next, leftItsWork, where);
        ASSERT_FALSE(HasFatalFailure());
    }
    std::printf("ended from outside: %d ends in %.0f s\n", Ends, SecondsSince(start));
}

// A journal planted where the next start looks for one, in a folder that others can change or
// naming what no installation changes, is refused and reported, and nothing is done.
TEST(InterruptedInstallation, PlantedJournalIsRefusedAndChangesNothing) {
    const std::wstring folder = DefaultInstallFolder();
    const std::wstring menu = DefaultMenuFolder();
    const HostResult installed = RunHost({L"/language", L"1", L"/payload", EveryKindPayload()});
    ASSERT_EQ(installed.exitCode, 0u) << testing::PrintToString(installed.output);
    const std::wstring program = folder + L"\\Veltrano.exe";
    const std::wstring outside = ShellFolder(CSIDL_WINDOWS) + L"\\win.ini";
    ASSERT_TRUE(::PathFileExistsW(outside.c_str())) << outside;
    const std::wstring victims = L"C:\\Victim";
    const std::wstring victim = victims + L"\\a.txt";
    ASSERT_TRUE(::CreateDirectoryW(victims.c_str(), nullptr));
    WriteBytes(victim, "the user's");

    // Obeyed, each of these would delete a file: the journal says the run placed it.
    const auto placed = [](const std::wstring& path) {
        UninstallLogEntry entry;
        entry.kind = EntryKind::File;
        entry.path = path;
        entry.flag = true;
        entry.subtype = cv::program;
        return JournalEntryFields(0, entry);
    };
    std::vector<std::wstring> namedBackup = placed(program);
    namedBackup[6] = L"..\\..\\..\\windows\\win.ini";
    const struct {
        const char* what;
        bool openToOthers;
        std::vector<std::wstring> extraRoots;
        std::vector<std::vector<std::wstring>> records;
        DWORD reason;
    } cases[] = {
        {"a folder that others can change", true, {}, {placed(program)}, ERROR_INVALID_OWNER},
        {"a file outside the run's folders", false, {}, {placed(outside)}, ERROR_INVALID_DATA},
        {"a root outside the installation's folders", false, {victims}, {placed(victim)}, ERROR_INVALID_DATA},
        {"a backup named by a path", false, {}, {namedBackup}, ERROR_INVALID_DATA},
        {"a log committed outside the installation folder", false, {}, {{L"commit", outside, L"Uninstall.ulog"}},
         ERROR_INVALID_DATA},
    };
    StartDisplay();
    for (const auto& c : cases) {
        const std::wstring place = TempFolder() + L"corvenna_{planted}";
        ASSERT_TRUE(::CreateDirectoryW(place.c_str(), nullptr)) << c.what;
        if (c.openToOthers) {
            PSECURITY_DESCRIPTOR open = nullptr;
            ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1,
                                                                             &open, nullptr));
            const cv::unique_local held(open);
            ASSERT_TRUE(::SetFileSecurityW(place.c_str(), DACL_SECURITY_INFORMATION, open));
            if (!test::ShownToEveryone(place, FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY)) {
                std::printf("%s: skipped, %s\n", c.what, test::NoAccessListsKept);
                ::RemoveDirectoryW(place.c_str());
                continue;
            }
        }
        JournalHeader header{folder, menu, UndoRoots(folder, menu, place)};
        header.roots.insert(header.roots.end(), c.extraRoots.begin(), c.extraRoots.end());
        std::wstring journal = JournalLine(JournalHeaderFields(header));
        for (const std::vector<std::wstring>& record : c.records) journal += JournalLine(record);
        WriteBytes(place + L"\\" + JournalName, Utf8(journal));
        cv::reg_write_string(cv::reg_create_key(HKEY_LOCAL_MACHINE, JournalKeyPath).get(), JournalValue, place);

        const MachineState before = TakeSnapshot();
        const HostResult next = RunHost({L"/recover-only"});
        const MachineState after = TakeSnapshot();
        EXPECT_EQ(next.exitCode, 0u) << c.what;
        EXPECT_EQ(Lines(next.output), std::vector<std::wstring>{L"recovery: refused " + place + L" " + std::to_wstring(c.reason)})
            << c.what;
        const std::vector<std::wstring> differences = Differences(before, after);
        EXPECT_TRUE(differences.empty()) << c.what << ": " << testing::PrintToString(differences);

        ::DeleteFileW((place + L"\\" + JournalName).c_str());
        ::RemoveDirectoryW(place.c_str());
        ASSERT_EQ(::RegDeleteTreeW(HKEY_LOCAL_MACHINE, JournalKeyPath), ERROR_SUCCESS);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, JournalKeyPath);
    }
    EXPECT_TRUE(::PathFileExistsW(program.c_str())) << "the installed program stays";
    EXPECT_EQ(ReadBytes(victim), "the user's");
}

}  // namespace
