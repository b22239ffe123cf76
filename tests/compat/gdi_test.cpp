// The stand-in's DIB sections: which descriptions it makes, and how a bottom-up one
// lies in memory (its bits start with the picture's bottom row, as in GDI).
#include <pixelate_win32.h>
#include <windows.h>

#include <gtest/gtest.h>
#if defined(__GLIBC__) || defined(__linux__)
#include <malloc.h>
#endif

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

namespace {

// The description of a DIB section; a negative height puts the top row first.
BITMAPINFO dibInfo(LONG width, LONG height, WORD bitCount = 32, DWORD compression = BI_RGB) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = compression;
    return info;
}

struct DibCase {
    const char *name;
    LONG height;
    WORD bitCount;
    DWORD compression;
    bool made;
};

void PrintTo(const DibCase &c, std::ostream *out) { *out << c.name; }

class StandInDib : public testing::TestWithParam<DibCase> {};

TEST_P(StandInDib, MadeOnlyFor32BitRgb) {
    const DibCase &c = GetParam();
    BITMAPINFO info = dibInfo(5, c.height, c.bitCount, c.compression);
    void *bits = &info;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_EQ(bitmap != nullptr, c.made);
    EXPECT_EQ(bits != nullptr, c.made);
    if (bitmap != nullptr) {
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

const DibCase dibCases[] = {
    {"TopDown32", -3, 32, BI_RGB, true},
    {"BottomUp32", 3, 32, BI_RGB, true},
    {"HeightZero", 0, 32, BI_RGB, false},
    {"HeightMinimum", INT32_MIN, 32, BI_RGB, false},
    {"BottomUp24", 3, 24, BI_RGB, false},
    {"TopDown16", -3, 16, BI_RGB, false},
    {"BottomUp8", 3, 8, BI_RGB, false},
    {"BottomUp1", 3, 1, BI_RGB, false},
    {"BitFields32", 3, 32, 3, false},
};

INSTANTIATE_TEST_SUITE_P(Descriptions, StandInDib, testing::ValuesIn(dibCases),
                         [](const testing::TestParamInfo<DibCase> &info) { return std::string(info.param.name); });

// Row y of the picture is row height - 1 - y in a bottom-up section's memory.
TEST(StandInDib, BottomUpBitsStartWithBottomRow) {
    const BITMAPINFO upInfo = dibInfo(4, 3), downInfo = dibInfo(4, -3);
    void *upBits = nullptr, *downBits = nullptr;
    HBITMAP up = CreateDIBSection(nullptr, &upInfo, DIB_RGB_COLORS, &upBits, nullptr, 0);
    HBITMAP down = CreateDIBSection(nullptr, &downInfo, DIB_RGB_COLORS, &downBits, nullptr, 0);
    HDC upDC = CreateCompatibleDC(nullptr), downDC = CreateCompatibleDC(nullptr);
    ASSERT_NE(SelectObject(upDC, up), nullptr);
    ASSERT_NE(SelectObject(downDC, down), nullptr);
    auto *upPixels = static_cast<uint32_t *>(upBits);
    for (uint32_t i = 0; i < 12; ++i) upPixels[i] = i;
    ASSERT_TRUE(BitBlt(downDC, 0, 0, 4, 3, upDC, 0, 0, SRCCOPY));
    const auto *downPixels = static_cast<const uint32_t *>(downBits);
    const uint32_t expected[12] = {8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(downPixels[i], expected[i]) << "pixel " << i;
    DeleteDC(upDC);
    DeleteDC(downDC);
    DeleteObject(up);
    DeleteObject(down);
}

// GDI hands out zeroed pixels, also in memory that another surface held just before.
// glibc is told to keep large blocks on its heap, so a freed section's memory comes back.
TEST(StandInDib, StartsZeroedOnReusedMemory) {
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    const LONG sizes[][2] = {{5, 3}, {1920, 1080}};
    for (const auto &size : sizes) {
        const BITMAPINFO info = dibInfo(size[0], -size[1]);
        const size_t count = static_cast<size_t>(size[0]) * static_cast<size_t>(size[1]);
        for (int round = 0; round < 3; ++round) {
            void *bits = nullptr;
            HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            ASSERT_NE(bitmap, nullptr);
            auto *pixels = static_cast<uint32_t *>(bits);
            size_t nonzero = 0;
            for (size_t i = 0; i < count; ++i) nonzero += pixels[i] != 0;
            EXPECT_EQ(nonzero, 0u) << size[0] << "x" << size[1] << ", round " << round;
            std::memset(pixels, 0xff, count * sizeof(uint32_t));
            EXPECT_TRUE(DeleteObject(bitmap));
        }
    }
}

// The live count follows every DC and bitmap made and deleted; the stock bitmap, a
// refused deletion and a failed creation leave it as it is.
TEST(StandInObjects, LiveCountFollowsCreationAndDeletion) {
    const uint32_t before = PixelateWin32LiveObjects();
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(PixelateWin32LiveObjects(), before + 1);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(PixelateWin32LiveObjects(), before + 2);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 4), GetCurrentObject(dc, OBJ_BITMAP)) << "the stock bitmap";
    EXPECT_EQ(CreateCompatibleBitmap(dc, 1 << 20, 1 << 20), nullptr);
    EXPECT_EQ(PixelateWin32LiveObjects(), before + 2);
    ASSERT_NE(SelectObject(dc, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap)) << "still selected";
    EXPECT_EQ(PixelateWin32LiveObjects(), before + 2);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(PixelateWin32LiveObjects(), before);
}

}  // namespace
