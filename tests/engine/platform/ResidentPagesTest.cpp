// Memory made resident ahead of use keeps what it holds, and zeroed pages start out zero.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/ResidentPages.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace engine;

namespace {

#ifdef __linux__
// For each page of the range (which starts on a page), whether it is resident.
std::vector<bool> residentPages(const uint8_t* begin, size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> flags((bytes + page - 1) / page);
    if (mincore(const_cast<uint8_t*>(begin), bytes, flags.data()) != 0) return {};
    std::vector<bool> resident;
    for (unsigned char f : flags) resident.push_back((f & 1) != 0);
    return resident;
}
#endif

bool allZero(const uint8_t* begin, const uint8_t* end) {
    for (const uint8_t* p = begin; p < end; ++p) {
        if (*p != 0) return false;
    }
    return true;
}

} // namespace

TEST(ResidentPages, ZeroedPagesStartZeroAndKeepWhatIsWrittenWhileTheyAreWarmed) {  // [Engine][Platform]
    constexpr size_t kBytes = 8 << 20;
    ZeroedPages pages(kBytes);
    ASSERT_NE(pages.data(), nullptr);
    ASSERT_EQ(pages.size(), kBytes);
    uint8_t* data = pages.data();
    PageWarmer warmer;
    ASSERT_TRUE(warmer.start(data, kBytes));
    // Written while the warmer works, near either end of the range: neither may be lost.
    std::memset(data + 100, 0xA5, 5000);
    std::memset(data + kBytes - 7000, 0x3C, 6000);
#ifdef __linux__
    EXPECT_TRUE(warmer.wait());
    const std::vector<bool> resident = residentPages(data, kBytes);
    ASSERT_FALSE(resident.empty());
    for (size_t i = 0; i < resident.size(); ++i) ASSERT_TRUE(resident[i]) << "page " << i;
#else
    warmer.wait();
#endif
    for (size_t i = 100; i < 5100; ++i) ASSERT_EQ(data[i], 0xA5) << i;
    for (size_t i = kBytes - 7000; i < kBytes - 1000; ++i) ASSERT_EQ(data[i], 0x3C) << i;
    EXPECT_TRUE(allZero(data, data + 100));
    EXPECT_TRUE(allZero(data + 5100, data + kBytes - 7000));
    EXPECT_TRUE(allZero(data + kBytes - 1000, data + kBytes));
}

#ifdef __linux__
TEST(ResidentPages, OnlyWholePagesInsideTheRangeAreWarmed) {  // [Engine][Platform]
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    ZeroedPages pages(16 * page);
    ASSERT_NE(pages.data(), nullptr);
    PageWarmer warmer;
    // From the middle of page 2 to the middle of page 9: pages 3 to 8 lie wholly inside.
    ASSERT_TRUE(warmer.start(pages.data() + 2 * page + page / 2, 7 * page));
    EXPECT_TRUE(warmer.wait());
    const std::vector<bool> resident = residentPages(pages.data(), 16 * page);
    ASSERT_EQ(resident.size(), 16u);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(resident[i], i >= 3 && i <= 8) << "page " << i;
    EXPECT_TRUE(allZero(pages.data(), pages.data() + 16 * page));

    // Nothing to warm: no thread is started.
    EXPECT_FALSE(warmer.start(nullptr, 16 * page));
    EXPECT_FALSE(warmer.start(pages.data() + 1, page));  // no whole page inside
    EXPECT_FALSE(warmer.wait());
}
#endif
