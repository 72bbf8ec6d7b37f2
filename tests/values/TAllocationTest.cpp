#include "UDateFormatParser.h"
#include "UValueTextHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void *, size_t), void (*freeHook)(const volatile void *));
#else
// Every heap allocation of the test process passes through here (operator new ends in
// malloc), so a window of calls can be checked for allocations.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void __libc_free(void *pointer);
}
#endif

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void noteAllocation()
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

template <typename Action> long allocationsOf(Action action)
{
    allocations = 0;
    counting = true;
    action();
    counting = false;
    return allocations.load();
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer owns malloc and may not be replaced; its allocator hook sees every
// allocation instead.
namespace {

void sanitizerMallocHook(const volatile void *, size_t)
{
    noteAllocation();
}

void sanitizerFreeHook(const volatile void *) {}

[[maybe_unused]] const int installedHooks =
    __sanitizer_install_malloc_and_free_hooks(sanitizerMallocHook, sanitizerFreeHook);

} // namespace
#else
extern "C" {
void *malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc(pointer, size);
}

void free(void *pointer)
{
    __libc_free(pointer);
}
}
#endif

TEST(TValueAllocation, CountingSeesAnAllocation)
{
    const long counted = allocationsOf([] {
        std::string text(100, 'x');
        EXPECT_EQ(text.size(), 100u);
    });
    EXPECT_GE(counted, 1);
}

TEST(TValueAllocation, ParsingATypicalValueAllocatesNothing)
{
    TDateFormatParser parser{TEnglishDateLocaleNames()};
    const std::string_view format = "yyyy-mm-ddThh24:mi:ss.fffZ";
    const std::string_view value = "2024-01-31T10:20:30.123Z";
    const std::string_view otherFormat = "yyyy-mm-dd hh24:mi:ss";
    const std::string_view otherValue = "2024-01-31 10:20:30";
    // The first parse of a format prepares it; later ones must not allocate.
    ASSERT_TRUE(parser.TryParse(value, format));
    ASSERT_TRUE(parser.TryParse(otherValue, otherFormat));
    ASSERT_EQ(parser.Parse("no match", format), 2.0);
    TDateTime sum = 0;
    const long counted = allocationsOf([&] {
        for (int round = 0; round < 1000; ++round) {
            sum += parser.TryParse(value, format).value_or(0);
            sum += parser.Parse(otherValue, otherFormat);
            sum += parser.Parse("no match", format);
            TDateTime iso = 0;
            TryParseISODateText(R"(ISODate("2024-01-31T10:20:30.123Z"))", iso);
            sum += iso;
        }
    });
    EXPECT_EQ(counted, 0);
    EXPECT_GT(sum, 0);
}

TEST(TValueAllocation, DetectingAgainAllocatesNothing)
{
    TDateFormatParser parser{TEnglishDateLocaleNames()};
    ASSERT_EQ(parser.Detect("2024-01-31T10:20:30.123Z"), "yyyy-mm-ddThh24:mi:ss.fffZ");
    const long counted = allocationsOf([&] {
        for (int round = 0; round < 100; ++round)
            EXPECT_EQ(parser.Detect("2024-01-31T10:20:30.123Z"), "yyyy-mm-ddThh24:mi:ss.fffZ");
    });
    EXPECT_EQ(counted, 0);
}
