// The installer executable carries the demo payload as resource 260/134: one complete bzip2
// stream whose table of contents lists the 71 entries and whose length adds up.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>

#include "engine/archive_format.h"
#include "engine/bzip2_pump.h"
#include "support/handles.h"
#include "support/imemstream.h"
#include "tests/common/child_process.h"

namespace {

TEST(InstallerPayload, ResourceHoldsTheWholeDemoArchive) {
    const std::wstring installer = test::InstallerPath();
    // Loaded as a data file, the installer's resources can be read without running any of its
    // code.
    cv::unique_module module(::LoadLibraryExW(installer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(module);
    HRSRC info = ::FindResourceW(module.get(), MAKEINTRESOURCEW(134), MAKEINTRESOURCEW(260));
    ASSERT_TRUE(info);
    HGLOBAL loaded = ::LoadResource(module.get(), info);
    ASSERT_TRUE(loaded);
    // The stream reads the locked resource in place, so it is used only while the module stays
    // loaded.
    cv::imemstream payload(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module.get(), info));

    std::string table;
    std::uint64_t tocEnd = 0, length = 0;
    // Every decompressed chunk counts into length, but only the table is kept: chunks are appended
    // until the header is in, which gives the table's end, then until that end is reached;
    // returning size takes each whole chunk.
    const std::uint64_t read = cv::pump_bzip2(payload, [&](const char* data, std::size_t size) {
        if (tocEnd == 0 || table.size() < tocEnd) {
            table.append(data, size);
            if (tocEnd == 0 && table.size() >= cv::archive_header_size) tocEnd = cv::read_toc_end(table);
        }
        length += size;
        return size;
    });
    // The compressed bytes consumed equal the resource's size, so it holds one stream with nothing
    // after it.
    EXPECT_EQ(read, ::SizeofResource(module.get(), info));
    ASSERT_GE(table.size(), tocEnd);
    // The last appended chunk can run past the table, so it is cut to tocEnd; a table ending at
    // 4000 after a 4096-byte chunk keeps 4000.
    const auto entries = cv::parse_table(std::string_view(table).substr(0, static_cast<std::size_t>(tocEnd)));
    std::map<std::uint32_t, int> kinds;
    std::uint64_t bodies = 0;
    for (const auto& entry : entries) {
        ++kinds[entry.kind];
        bodies += entry.size;
    }
    EXPECT_EQ(entries.size(), 71u);
    EXPECT_EQ(kinds, (std::map<std::uint32_t, int>{{cv::language_library, 13}, {cv::program, 1}, {cv::uninstaller, 1},
                                                   {cv::user_data, 22}, {cv::sample, 28}, {cv::temporary, 6}}));
    // The bodies follow the table with no gap or trailing data: the decompressed length is the
    // table plus every entry's size.
    EXPECT_EQ(length, tocEnd + bodies);
}

}  // namespace
