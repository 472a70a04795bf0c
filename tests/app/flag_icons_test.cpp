// The installer executable carries every language's national flag: 24-bit icons of 18 by 12
// pixels and of the sizes for 120, 144 and 192 DPI, that load at their own sizes and at 16 by
// 12, and show that country.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/language_table.h"
#include "support/gdi_handles.h"
#include "support/handles.h"
#include "tests/common/child_process.h"

namespace {

enum class Hue { White, Black, Red, Yellow, Green, Blue, Other };

// Broad colour families, enough to tell one flag from another.
Hue HueOf(BYTE r, BYTE g, BYTE b) {
    // Checked in this order, the first match wins: (0, 56, 184) is Blue since b exceeds g + 40,
    // and (0, 150, 70) is Green since b is not above 80; (20, 120, 130) matches nothing and is
    // Other, which no sample expects.
    if (r > 200 && g > 200 && b > 200) return Hue::White;
    if (r < 60 && g < 60 && b < 60) return Hue::Black;
    if (r > 200 && g > 150 && b < 100) return Hue::Yellow;
    if (r > 150 && g < 80 && b < 100) return Hue::Red;
    if (b > 80 && b > g + 40) return Hue::Blue;
    if (g > r + 40 && g >= b) return Hue::Green;
    return Hue::Other;
}

// x runs 0 to 17 and y 0 to 11 on the 18-by-12 image; the pixel check turns y into a bottom-up
// row.
struct Sample {
    int x, y;  // from the top left
    Hue hue;
};

// Points of each flag whose colour names the country.
const std::map<Language, std::vector<Sample>> samples = {
    {French, {{1, 6, Hue::Blue}, {9, 6, Hue::White}, {16, 6, Hue::Red}}},
    {English, {{9, 6, Hue::Red}, {8, 1, Hue::Red}, {1, 6, Hue::Red}, {5, 0, Hue::Blue}, {15, 0, Hue::White}}},
    {German, {{9, 1, Hue::Black}, {9, 5, Hue::Red}, {9, 10, Hue::Yellow}}},
    {Spanish, {{12, 1, Hue::Red}, {12, 6, Hue::Yellow}, {12, 10, Hue::Red}}},
    {Portuguese, {{1, 1, Hue::Green}, {16, 1, Hue::Red}, {7, 3, Hue::Yellow}}},
    {Dutch, {{9, 1, Hue::Red}, {9, 6, Hue::White}, {9, 10, Hue::Blue}}},
    {Danish, {{2, 2, Hue::Red}, {5, 2, Hue::White}, {2, 5, Hue::White}, {12, 9, Hue::Red}}},
    {Turkish, {{16, 1, Hue::Red}, {2, 6, Hue::White}, {7, 6, Hue::Red}, {12, 6, Hue::White}}},
    {Bulgarian, {{9, 1, Hue::White}, {9, 6, Hue::Green}, {9, 10, Hue::Red}}},
    {Romanian, {{1, 6, Hue::Blue}, {9, 6, Hue::Yellow}, {16, 6, Hue::Red}}},
    {Chinese, {{15, 10, Hue::Red}, {3, 3, Hue::Yellow}, {6, 1, Hue::Yellow}}},
    {Italian, {{1, 6, Hue::Green}, {9, 6, Hue::White}, {16, 6, Hue::Red}}},
    {Czech, {{1, 6, Hue::Blue}, {15, 1, Hue::White}, {15, 10, Hue::Red}}},
    {Norwegian, {{1, 1, Hue::Red}, {4, 1, Hue::White}, {5, 1, Hue::Blue}, {1, 5, Hue::Blue}}},
    {Greek, {{1, 1, Hue::Blue}, {3, 1, Hue::White}, {12, 0, Hue::Blue}, {12, 2, Hue::White}}},
    {Polish, {{9, 2, Hue::White}, {9, 9, Hue::Red}}},
    {Hebrew, {{0, 0, Hue::White}, {9, 1, Hue::Blue}, {1, 6, Hue::White}, {9, 10, Hue::Blue}}},
    {Vietnamese, {{1, 1, Hue::Red}, {9, 6, Hue::Yellow}}},
    {Japanese, {{1, 1, Hue::White}, {9, 6, Hue::Red}}},
    {Hungarian, {{9, 1, Hue::Red}, {9, 6, Hue::White}, {9, 10, Hue::Green}}},
};

#pragma pack(push, 2)
// One entry of a group-icon resource after its 6-byte header; packing at 2 makes it 14 bytes, as
// stored, so a pointer can walk the entries.
struct GroupIconEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytesInRes;
    WORD id;
};
#pragma pack(pop)

class FlagIcons : public ::testing::Test {
protected:
    // Loaded as a data file, the installer is mapped for its resources only and none of its code
    // runs; when loading fails, module stays null and each test stops at its first assertion.
    static void SetUpTestSuite() {
        const std::wstring installer = test::InstallerPath();
        module.reset(::LoadLibraryExW(installer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    }
    static void TearDownTestSuite() { module.reset(); }

    // size is written only when the resource is found; the returned pointer points into the mapped
    // module and stays valid while module is loaded.
    static const void* Resource(unsigned id, LPCWSTR type, DWORD* size) {
        HRSRC info = ::FindResourceW(module.get(), MAKEINTRESOURCEW(id), type);
        if (!info) return nullptr;
        *size = ::SizeofResource(module.get(), info);
        HGLOBAL loaded = ::LoadResource(module.get(), info);
        return loaded ? ::LockResource(loaded) : nullptr;
    }

    // Shared by all tests of the suite, from SetUpTestSuite to TearDownTestSuite.
    static inline cv::unique_module module;
};

// The size of an icon's colour bitmap, as GetIconInfo hands it out.
SIZE ColourSize(HICON icon) {
    // GetIconInfo creates both bitmaps for the caller, so each goes to a holder, the mask too
    // though only the colour one is measured; any failure gives 0 by 0, which fails the size
    // checks.
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info)) return {};
    const cv::unique_hbitmap colour(info.hbmColor), mask(info.hbmMask);
    BITMAP bitmap{};
    if (!::GetObjectW(colour.get(), sizeof bitmap, &bitmap)) return {};
    return {bitmap.bmWidth, bitmap.bmHeight};
}

// Each flag at 96 DPI (18 by 12) and at 120, 144 and 192 DPI, in 24-bit colour; the pixels of
// the first are checked.
TEST_F(FlagIcons, EveryLanguageHas24BitIconsFrom96To192Dpi) {
    ASSERT_TRUE(module);
    // 18 by 12 scaled by 1.25, 1.5 and 2 and rounded: 22.5 by 15 becomes 23 by 15, then 27 by 18
    // and 36 by 24.
    constexpr SIZE scales[] = {{18, 12}, {23, 15}, {27, 18}, {36, 24}};
    for (int code = 0; code < LanguageCount; ++code) {
        const unsigned id = LanguageInfo(code).flagIcon;
        SCOPED_TRACE(testing::Message() << "language " << code << ", icon " << id);

        DWORD size = 0;
        const auto* group = static_cast<const BYTE*>(Resource(id, RT_GROUP_ICON, &size));
        ASSERT_TRUE(group);
        // 6 header bytes and 14 per entry: 62 bytes for the four sizes, so no extra image can sit
        // in the group.
        ASSERT_EQ(size, 6 + std::size(scales) * sizeof(GroupIconEntry));
        const auto* entry = reinterpret_cast<const GroupIconEntry*>(group + 6);
        for (size_t scale = 0; scale < std::size(scales); ++scale) {
            EXPECT_EQ(entry[scale].width, scales[scale].cx);
            EXPECT_EQ(entry[scale].height, scales[scale].cy);
            EXPECT_EQ(entry[scale].bitCount, 24);
        }

        // entry->id is the first entry's, which the checks above fixed as the 18-by-12 image.
        const auto* image = static_cast<const BYTE*>(Resource(entry->id, RT_ICON, &size));
        ASSERT_TRUE(image);
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image);
        EXPECT_EQ(header->biWidth, 18);
        EXPECT_EQ(header->biHeight, 24);  // colour bitmap and AND mask
        EXPECT_EQ(header->biBitCount, 24);
        EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
        // Rows are padded to 4 bytes: 54 colour bytes take 56 and the 18 mask bits take 4, so with
        // biSize 40 the image is 40 + 60 × 12 = 760 bytes.
        const DWORD colourRow = (18 * 3 + 3) / 4 * 4, maskRow = 4;
        ASSERT_EQ(size, header->biSize + (colourRow + maskRow) * 12);

        const BYTE* pixels = image + header->biSize;
        for (const Sample& sample : samples.at(static_cast<Language>(code))) {
            // A DIB stores its bottom row first and each pixel as blue, green, red: sample (1, 6)
            // is read from row 5 at bytes 3 to 5.
            const BYTE* bgr = pixels + (11 - sample.y) * colourRow + sample.x * 3;  // bottom-up rows
            EXPECT_EQ(HueOf(bgr[2], bgr[1], bgr[0]), sample.hue) << "at " << sample.x << "," << sample.y;
        }
    }
}

TEST_F(FlagIcons, LoadAtTheirOwnSizeAndAtTheStartPagesSizes) {
    ASSERT_TRUE(module);
    for (int code = 0; code < LanguageCount; ++code) {
        const unsigned id = LanguageInfo(code).flagIcon;
        SCOPED_TRACE(testing::Message() << "language " << code << ", icon " << id);
        // With cx and cy 0 and no LR_DEFAULTSIZE, LoadImageW takes the image's own size, so the
        // first load must give 18 by 12; the others must come out at exactly the size asked.
        const struct {
            int cx, cy;
            LONG width, height;
        } loads[] = {{0, 0, 18, 12}, {16, 12, 16, 12}, {27, 18, 27, 18}, {36, 24, 36, 24}};
        for (const auto& load : loads) {
            const cv::unique_hicon icon(static_cast<HICON>(::LoadImageW(
                module.get(), MAKEINTRESOURCEW(id), IMAGE_ICON, load.cx, load.cy, LR_DEFAULTCOLOR)));
            ASSERT_TRUE(icon) << "asked for " << load.cx << "x" << load.cy;
            const SIZE size = ColourSize(icon.get());
            EXPECT_EQ(size.cx, load.width);
            EXPECT_EQ(size.cy, load.height);
        }
    }
}

TEST_F(FlagIcons, IdBetweenVietnameseAndJapaneseIsNotUsed) {
    ASSERT_TRUE(module);
    // Only the group resource is looked for; an icon image under the same id is not checked.
    EXPECT_FALSE(::FindResourceW(module.get(), MAKEINTRESOURCEW(159), RT_GROUP_ICON));
}

}  // namespace
