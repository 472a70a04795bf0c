// The product's Uninstall key: saved before it changes, deleted or restored on rollback.
// Changes HKLM: runs in a prefix of its own.
#include <gtest/gtest.h>

#include <cstdio>

#include "records/uninstall_log.h"
#include "support/registry.h"
#include "support/security.h"
#include "tests/common/key_restore.h"
#include "tests/common/scratch_folder.h"
#include "tests/common/test_environment.h"
#include "tests/common/veltrano_record.h"
#include "tests/records/records_test_util.h"

namespace {

using namespace records_test;

// Relative to HKEY_LOCAL_MACHINE. SetUp and TearDown both clear this key so that each test starts
// and ends without it.
const wchar_t* const ProductKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrano 7";

class RegistryBackup : public ::testing::Test {
protected:
    void SetUp() override {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, ProductKey);
    }
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, ProductKey);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, ProductKey);
    }

    // Opens or creates the key as the registration step does; `existed` tells which.
    static cv::unique_hkey OpenProductKey(bool& existed) {
        cv::unique_hkey key;
        DWORD disposition = 0;
        // The disposition shows whether the key was created or opened, which decides whether the
        // earlier key is passed to the log.
        EXPECT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, ProductKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, key.put(), &disposition),
                  ERROR_SUCCESS);
        existed = disposition == REG_OPENED_EXISTING_KEY;
        return key;
    }
    static void Set(HKEY key, const wchar_t* name, const std::wstring& text) {
        ASSERT_NO_THROW(cv::reg_write_string(key, name, text));
    }
    static std::optional<std::wstring> Value(const wchar_t* name) {
        const cv::reg_key key = cv::reg_open_key(HKEY_LOCAL_MACHINE, ProductKey);
        std::wstring text;
        // Gives nullopt when the key is missing or the value cannot be read as a string.
        if (!key || !cv::reg_read_string(key.get(), name, text)) return std::nullopt;
        return text;
    }
    static bool KeyExists() { return static_cast<bool>(cv::reg_open_key(HKEY_LOCAL_MACHINE, ProductKey)); }

    // An earlier installation's key.
    static void MakeEarlierKey() {
        bool existed = true;
        const cv::unique_hkey key = OpenProductKey(existed);
        // SetUp removed the key, so here it must be created anew.
        ASSERT_FALSE(existed);
        Set(key.get(), L"DisplayName", L"Veltrano 7.04c");
        Set(key.get(), L"UninstallString", L"C:\\Old\\Uninstall.exe");
    }
    // This installation's values over an announced key.
    static void RecordAndWrite(CUninstallLog& log) {
        bool existed = false;
        const cv::unique_hkey key = OpenProductKey(existed);
        // A handle is passed only for a key that already existed. The update tests then find a
        // saved hive, and the first installation has none. The entry is recorded before the new
        // values are written, then completed.
        log.AddUninstallKey(existed ? key.get() : nullptr);
        Set(key.get(), L"DisplayName", L"Veltrano 7.04d");
        Set(key.get(), L"UninstallString", L"C:\\New\\Uninstall.exe");
        Set(key.get(), L"CvLanguage", L"1");
        log.CompleteLast(true);
    }

    test::ScratchFolder scratch;
    const std::wstring staging = scratch.Folder(L"Staging");
};

TEST_F(RegistryBackup, FirstInstallationRollbackDeletesTheKey) {
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    RecordAndWrite(log);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries.back().kind, EntryKind::UninstallKey);
    // No earlier key means no hive file, and a rollback deletes the key.
    EXPECT_EQ(log.entries.back().backupPath, L"") << "nothing to save";
    EXPECT_TRUE(log.entries.back().flag);
    log.Rollback();
    EXPECT_FALSE(KeyExists());
    // Only the product's own key goes; the parent Uninstall key remains.
    EXPECT_TRUE(cv::reg_open_key(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
}

TEST_F(RegistryBackup, FirstInstallationCommitKeepsTheKeyAndLogsIt) {
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    RecordAndWrite(log);
    const std::wstring path = scratch / L"Uninstall.ulog";
    ASSERT_TRUE(log.Commit(path, L"C:\\New", L""));
    EXPECT_EQ(Value(L"DisplayName"), L"Veltrano 7.04d");
    // The logged entry carries no path of its own; its text is the key built from the product
    // name, with kind 05 and subtype ff.
    EXPECT_EQ(LogLines(path).back(),
              L"0000:05ff:1 -- HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrano 7");
}

TEST_F(RegistryBackup, UpdateRollbackRestoresTheEarlierKey) {
    // The probe runs first, so the checks that do not need a restore still run before a possible
    // skip.
    const bool restoreWorks = test::RestoresSavedKeys(scratch / L"probe.hive");
    MakeEarlierKey();
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    RecordAndWrite(log);
    const std::wstring hive = log.entries.back().backupPath;
    ASSERT_FALSE(hive.empty());
    // rfind at position 0 is a starts-with test: the hive must lie in the staging folder under a
    // name beginning with cv.
    EXPECT_EQ(hive.rfind(staging + L"\\cv", 0), 0u) << "in the private temporary folder";
    EXPECT_TRUE(Exists(hive)) << "the key was saved to a hive file";

    log.Rollback();
    EXPECT_FALSE(Exists(hive)) << "the hive file is removed after the restore";
    EXPECT_TRUE(KeyExists()) << "an earlier installation's key is never deleted";
    if (!restoreWorks) {
        GTEST_SKIP() << test::NoKeyRestore;
    }
    EXPECT_EQ(Value(L"DisplayName"), L"Veltrano 7.04c");
    EXPECT_EQ(Value(L"UninstallString"), L"C:\\Old\\Uninstall.exe");
    EXPECT_EQ(Value(L"CvLanguage"), std::nullopt) << "values added by this installation disappear";
}

TEST_F(RegistryBackup, UpdateCommitDeletesTheHiveAndKeepsTheNewValues) {
    MakeEarlierKey();
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    RecordAndWrite(log);
    const std::wstring hive = log.entries.back().backupPath;
    ASSERT_TRUE(Exists(hive));
    ASSERT_TRUE(log.Commit(scratch / L"Uninstall.ulog", L"C:\\New", L""));
    // A commit keeps the new values and removes the saved hive.
    EXPECT_FALSE(Exists(hive));
    EXPECT_EQ(Value(L"DisplayName"), L"Veltrano 7.04d");
    EXPECT_EQ(Value(L"CvLanguage"), L"1");
}

// Without a usable temporary folder the earlier key cannot be saved; a rollback must then leave
// it rather than delete the earlier installation's registration.
TEST_F(RegistryBackup, ExistingKeyThatCouldNotBeSavedStaysOnRollback) {
    MakeEarlierKey();
    // The test expects that with a staging folder whose path is 247 characters long, counting the
    // separator, the key cannot be saved.
    const std::wstring over = FolderOfLength(scratch, 247, L'k');
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(over);
    log.undoRoots = {scratch.path()};
    RecordAndWrite(log);
    EXPECT_EQ(log.entries.back().backupPath, L"") << "the key was not saved";
    log.Rollback();
    EXPECT_TRUE(KeyExists());
    EXPECT_TRUE(Value(L"DisplayName").has_value());
}

}  // namespace
