// Zone memory: the tag lists, owners, and the fatal failures.
#include "common/z_zone.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "support/test_support.h"

namespace {

// Steps back from the pointer Z_Malloc returned to the header in front of it. The distance is
// ZONE_HEADER_SIZE, which may exceed sizeof(ZoneBlock). The result may be read only while the
// block is allocated.
const ZoneBlock *HeaderOf(const void *ptr) {
    return reinterpret_cast<const ZoneBlock *>(static_cast<const char *>(ptr) - ZONE_HEADER_SIZE);
}

TEST(ZoneDeathTest, InvalidTagsAreFatalAndNamed) {
    // Tag 4 lies between valid neighbours, 3 and 5, so a plain range check would let it through.
    for (int tag : {4, 9, -1, 1000}) {
        const std::string message =
            "Z_Malloc: attempted to allocate a block with an invalid tag: " + std::to_string(tag);
        // The call runs in a child process, so the fatal exit and its message can be checked while
        // this process and its zone lists go on unharmed.
        EXPECT_EXIT(Z_Malloc(16, tag, nullptr),
                    testing::ExitedWithCode(test_support::fatal_error_status), message);
    }
}

// Cache blocks can be released to make room for another request, and the owner is the pointer that
// is then cleared; without one the holder would keep a stale address.
TEST(ZoneDeathTest, PurgeableTagsNeedAnOwner) {
    for (int tag : {ZONE_TAG_PURGEABLE, ZONE_TAG_CACHE}) {
        EXPECT_EXIT(Z_Malloc(16, tag, nullptr),
                    testing::ExitedWithCode(test_support::fatal_error_status),
                    "Z_Malloc: an owner is required for purgable blocks");
    }
}

TEST(ZoneDeathTest, FreeingMemoryWithoutZoneHeaderIsFatal) {
    // The buffer has a full, aligned header's room before the pointer passed, so Z_Free reads
    // valid memory and stops only because the id is not ZONEID.
    alignas(std::max_align_t) static unsigned char fake[ZONE_HEADER_SIZE + 16];
    EXPECT_EXIT(Z_Free(fake + ZONE_HEADER_SIZE),
                testing::ExitedWithCode(test_support::fatal_error_status),
                "Z_Free: freed a pointer without ZONEID");
}

TEST(ZoneDeathTest, NegativeSizeIsFatal) {
    // The size is signed and must be reported as asked, not as the huge number it would be when
    // converted to an unsigned type.
    EXPECT_EXIT(Z_Malloc(-5, ZONE_TAG_STATIC, nullptr),
                testing::ExitedWithCode(test_support::fatal_error_status),
                "Z_Malloc: failed on allocation of -5 bytes");
}

TEST(Zone, BlocksCarryAHeaderAndAlignedUsableMemory) {
    for (int tag : {0, 1, 2, 3, 5, 6}) {
        void *p = Z_Malloc(100, tag, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        // All 100 bytes are filled before the header is read, so usable memory that overlapped the
        // header would spoil the fields checked next.
        memset(p, 0xab, 100);
        const ZoneBlock *block = HeaderOf(p);
        EXPECT_EQ(block->id, ZONEID);
        EXPECT_EQ(block->tag, tag);
        EXPECT_EQ(block->size, 100);
        EXPECT_EQ(block->owner, nullptr);
        EXPECT_EQ(Z_NewestBlock(tag), block);
        Z_Free(p);
    }
    // The pointer handed out lies this far behind the start of the block, so only a multiple of
    // the strictest alignment keeps it aligned.
    EXPECT_EQ(ZONE_HEADER_SIZE % alignof(std::max_align_t), 0u);
    EXPECT_GE(ZONE_HEADER_SIZE, sizeof(ZoneBlock));
}

TEST(Zone, FreeingTheMiddleBlockRelinksItsNeighbours) {
    // Other static blocks may already exist, so the test compares with this head rather than
    // expecting an empty list.
    const ZoneBlock *before = Z_NewestBlock(ZONE_TAG_STATIC);
    void *a = Z_Malloc(8, ZONE_TAG_STATIC, nullptr);
    void *b = Z_Malloc(8, ZONE_TAG_STATIC, nullptr);
    void *c = Z_Malloc(8, ZONE_TAG_STATIC, nullptr);
    EXPECT_EQ(HeaderOf(b)->older, HeaderOf(a));
    EXPECT_EQ(HeaderOf(b)->newer, HeaderOf(c));

    Z_Free(b);
    EXPECT_EQ(Z_NewestBlock(ZONE_TAG_STATIC), HeaderOf(c));
    EXPECT_EQ(HeaderOf(c)->older, HeaderOf(a));
    EXPECT_EQ(HeaderOf(a)->newer, HeaderOf(c));
    // The link to the blocks that were there before must survive the removal of a block above it.
    EXPECT_EQ(HeaderOf(a)->older, before);

    // Freeing the newest makes the one below it the head.
    Z_Free(c);
    EXPECT_EQ(Z_NewestBlock(ZONE_TAG_STATIC), HeaderOf(a));
    EXPECT_EQ(HeaderOf(a)->newer, nullptr);
    Z_Free(a);
    EXPECT_EQ(Z_NewestBlock(ZONE_TAG_STATIC), before);
}

TEST(Zone, TagsKeepSeparateLists) {
    void *one = Z_Malloc(8, 2, nullptr);
    void *other = Z_Malloc(8, 3, nullptr);
    EXPECT_EQ(Z_NewestBlock(2), HeaderOf(one));
    EXPECT_EQ(Z_NewestBlock(3), HeaderOf(other));
    // Freeing the head of one list must not move the head of the other.
    Z_Free(one);
    EXPECT_EQ(Z_NewestBlock(3), HeaderOf(other));
    Z_Free(other);
}

TEST(Zone, TheOwnerIsSetAndClearedOnFree) {
    void *owner = nullptr;
    // The owner argument is the address of the caller's pointer: Z_Malloc stores the block there,
    // and the header remembers that address so that Z_Free can clear it.
    void *p = Z_Malloc(32, ZONE_TAG_CACHE, &owner);
    EXPECT_EQ(owner, p);
    EXPECT_EQ(HeaderOf(p)->owner, &owner);
    Z_Free(p);
    EXPECT_EQ(owner, nullptr);
    // This expects no other cache block in the process, so a test that leaves one allocated would
    // break it.
    EXPECT_EQ(Z_NewestBlock(ZONE_TAG_CACHE), nullptr);
}

TEST(Zone, FreeingNullDoesNothing) {
    const ZoneBlock *before = Z_NewestBlock(ZONE_TAG_STATIC);
    // Null has no header in front of it, so Z_Free must return before looking for one.
    Z_Free(nullptr);
    EXPECT_EQ(Z_NewestBlock(ZONE_TAG_STATIC), before);
}

// The heap runs out for real under a bound on the address space, which a
// POSIX process sets on itself (setrlimit). Windows bounds a process's
// memory only through a job object's limit, which Wine does not enforce.
#ifndef _WIN32
#if defined(__SANITIZE_ADDRESS__)
#define ZONE_HEAP_LIMIT_TESTS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZONE_HEAP_LIMIT_TESTS 0
#endif
#endif
#ifndef ZONE_HEAP_LIMIT_TESTS
// Reached only if neither sanitizer check above has set the macro to 0.
#define ZONE_HEAP_LIMIT_TESTS 1
#endif

constexpr int MiB = 1024 * 1024;

// Limits the child's address space to what it uses now plus `room` bytes,
// so that the heap runs out for real.
void LimitAddressSpace(long room) {
    // The first number in statm is the total size of the address space in pages, hence the factor
    // of the page size below.
    FILE *statm = fopen("/proc/self/statm", "r");
    long pages = 0;
    if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1) {
        // The statuses 90 and 91 mark a failed setup, apart from the 1 to 4 that the release
        // scenario returns.
        _exit(90);
    }
    fclose(statm);
    rlimit limit;
    // Lowering the hard limit too cannot be undone without privileges, so this belongs only in a
    // child that is about to exit.
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + room);
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        _exit(91);
    }
}

// Three cache blocks of 16 MiB in 64 MiB of room: a request of 24 MiB fits
// only after the two oldest cache blocks are released, and no more.
int ReleaseOldestCacheBlocksUntilTheRequestFits() {
    LimitAddressSpace(64L * MiB);
    void *oldest = nullptr, *middle = nullptr, *newest = nullptr;
    Z_Malloc(16 * MiB, ZONE_TAG_CACHE, &oldest);
    Z_Malloc(16 * MiB, ZONE_TAG_CACHE, &middle);
    Z_Malloc(16 * MiB, ZONE_TAG_CACHE, &newest);
    // The cache holds 48 of the 64 MiB, so the 16 left cannot take 24 and Z_Malloc has to release
    // blocks first.
    void *big = Z_Malloc(24 * MiB, ZONE_TAG_STATIC, nullptr);
    if (big == nullptr) {
        return 1;
    }
    // Releasing a block clears its owner, so these two pointers show which blocks went.
    if (oldest != nullptr || middle != nullptr) {
        return 2;
    }
    if (newest == nullptr || Z_NewestBlock(ZONE_TAG_CACHE) != HeaderOf(newest)) {
        return 3;
    }
    // The survivor is now the last of its list and must not link to a released block.
    if (HeaderOf(newest)->older != nullptr) {
        return 4;
    }
    return 0;
}

TEST(ZoneDeathTest, RunningOutReleasesTheOldestCacheBlocks) {
    if (!ZONE_HEAP_LIMIT_TESTS) {
        GTEST_SKIP() << "an address space limit does not work with the address sanitizer";
    }
    // The function's result becomes the child's exit status, so a failure shows which of its
    // checks did not hold.
    EXPECT_EXIT(exit(ReleaseOldestCacheBlocksUntilTheRequestFits()), testing::ExitedWithCode(0),
                "");
}

TEST(ZoneDeathTest, RunningOutWithNothingToReleaseIsFatal) {
    if (!ZONE_HEAP_LIMIT_TESTS) {
        GTEST_SKIP() << "an address space limit does not work with the address sanitizer";
    }
    // 64 MiB is 67108864 bytes, the number in the message, and cannot fit into 16 MiB of room.
    EXPECT_EXIT(
        {
            LimitAddressSpace(16L * MiB);
            Z_Malloc(64 * MiB, ZONE_TAG_STATIC, nullptr);
        },
        testing::ExitedWithCode(test_support::fatal_error_status),
        "Z_Malloc: failed on allocation of 67108864 bytes");
}

TEST(ZoneDeathTest, RunningOutAfterReleasingAllCacheBlocksIsFatal) {
    if (!ZONE_HEAP_LIMIT_TESTS) {
        GTEST_SKIP() << "an address space limit does not work with the address sanitizer";
    }
    // Giving back the 8 MiB still leaves at most 32 for a request of 64, so Z_Malloc must give up
    // once the cache list is empty instead of trying for ever.
    EXPECT_EXIT(
        {
            LimitAddressSpace(32L * MiB);
            void *cached = nullptr;
            Z_Malloc(8 * MiB, ZONE_TAG_CACHE, &cached);
            Z_Malloc(64 * MiB, ZONE_TAG_STATIC, nullptr);
        },
        testing::ExitedWithCode(test_support::fatal_error_status),
        "Z_Malloc: failed on allocation of 67108864 bytes");
}
#endif

} // namespace
