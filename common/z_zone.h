// Zone memory: tagged heap blocks with a header in front, kept in one list
// per tag so that blocks can be checked and, for the cache tag, released
// when the heap runs out.
#pragma once

#include <cstddef>
#include <cstdint>

// Marks the header of a live zone block.
inline constexpr int32_t ZONEID = 0x1d4a11;

// Block tags. Tags 7 and 8 are purgeable and need an owner; only blocks of
// the cache tag are released when the heap runs out.
enum : int {
    ZONE_TAG_UNTAGGED = 0,
    ZONE_TAG_STATIC = 1, // lives until freed; used by the network transport
    ZONE_TAG_2 = 2,
    ZONE_TAG_3 = 3,
    ZONE_TAG_RESERVED = 4, // may not be allocated
    ZONE_TAG_5 = 5,
    ZONE_TAG_6 = 6,
    ZONE_TAG_PURGEABLE = 7,
    ZONE_TAG_CACHE = 8,
    ZONE_TAG_COUNT = 9,
};

// The header in front of every block.
struct ZoneBlock {
    int32_t id;
    int32_t tag;
    int32_t size; // as asked for, header not included
    void **owner; // cleared when the block is freed or released, may be null
    ZoneBlock *newer;
    ZoneBlock *older;
};

// The header's size, rounded up so that the caller's memory behind it is
// aligned for any type.
inline constexpr size_t ZONE_HEADER_SIZE = (sizeof(ZoneBlock) + alignof(std::max_align_t) - 1) /
                                           alignof(std::max_align_t) * alignof(std::max_align_t);

// `size` usable bytes of a new block (never null: failure is fatal). When
// `owner` is given, it is set to the block.
void *Z_Malloc(int size, int tag, void **owner);
// Frees a block from Z_Malloc and clears its owner. A null pointer is
// ignored.
void Z_Free(void *ptr);

// The newest block of a tag (null if the tag has none), to walk a tag's
// list through `older`; for checking the lists.
const ZoneBlock *Z_NewestBlock(int tag);
