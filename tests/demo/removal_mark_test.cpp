// How far a removal got, as its Uninstall entry keeps it: each mark made durable and reported as
// a record, counting only for the log it was made for, and none made where there is no entry.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "demo/uninstaller/removal_mark.h"
#include "support/handles.h"
#include "support/step_hook.h"
#include "support/uninstall_key.h"

namespace {

int records = 0;
void CountRecords(cv::step_kind kind) { records += kind == cv::step_kind::recorded; }

bool KeyExists(const std::wstring& key) {
    cv::unique_hkey opened;
    return ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

TEST(RemovalMark, CountsOnlyForTheLogItWasMadeFor) {
    const std::wstring entry = cv::uninstall_key_path(L"Mark Test 1");
    cv::unique_hkey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, entry.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                                nullptr),
              ERROR_SUCCESS);
    cv::observe_steps(CountRecords);
    records = 0;

    CRemovalMark first(entry, 100);
    EXPECT_FALSE(first.Started());
    EXPECT_FALSE(first.Unregistered());
    first.Start();
    EXPECT_TRUE(first.Started());
    EXPECT_FALSE(first.Unregistered());
    first.SetUnregistered();
    EXPECT_TRUE(first.Unregistered());
    EXPECT_EQ(records, 2);
    EXPECT_EQ(LeftToRemove(entry), std::nullopt);

    // An installation wrote another log since: the marks of the removal it ended say nothing of
    // this one, which unregisters the product again.
    CRemovalMark next(entry, 200);
    EXPECT_FALSE(next.Started());
    EXPECT_FALSE(next.Unregistered());

    const struct {
        std::vector<std::wstring> folders;
    } cases[] = {{{L"C:\\Program Files\\Corvenna\\Veltrano 7", L"C:\\Program Files\\Corvenna"}}, {{}}};
    for (const auto& c : cases) {
        next.SetLeftToRemove(c.folders);
        EXPECT_EQ(LeftToRemove(entry), c.folders);
    }
    EXPECT_EQ(records, 4);
    cv::observe_steps(nullptr);
    key.reset();
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, entry.c_str());
}

// A removal whose log records no entry, or whose entry is gone, keeps no progress and makes no
// entry to keep it in.
TEST(RemovalMark, NoEntryTakesNoMark) {
    const std::wstring missing = cv::uninstall_key_path(L"Mark Test 2");
    cv::observe_steps(CountRecords);
    records = 0;
    for (const std::wstring& entry : {missing, std::wstring()}) {
        CRemovalMark mark(entry, 100);
        mark.Start();
        mark.SetUnregistered();
        mark.SetLeftToRemove({L"C:\\A"});
        EXPECT_FALSE(mark.Started());
        EXPECT_FALSE(mark.Unregistered());
    }
    EXPECT_EQ(records, 0);
    EXPECT_FALSE(KeyExists(missing));
    EXPECT_EQ(LeftToRemove(missing), std::nullopt);
    cv::observe_steps(nullptr);
}

}  // namespace
