// Zone memory as a thin layer over the heap.
#include "common/z_zone.h"

#include <cstdlib>

#include "common/i_system.h"

namespace {

// The newest block of each tag.
ZoneBlock *newest[ZONE_TAG_COUNT];

void *UserMemory(ZoneBlock *block) {
    return reinterpret_cast<char *>(block) + ZONE_HEADER_SIZE;
}

void Unlink(ZoneBlock *block) {
    if (block->newer != nullptr) {
        block->newer->older = block->older;
    } else {
        newest[block->tag] = block->older;
    }
    if (block->older != nullptr) {
        block->older->newer = block->newer;
    }
}

void Release(ZoneBlock *block) {
    Unlink(block);
    if (block->owner != nullptr) {
        *block->owner = nullptr;
    }
    // A stale pointer to this block no longer passes the check in Z_Free
    // while the memory is not reused.
    block->id = 0;
    free(block);
}

// Releases cache blocks from the oldest on until at least `needed` bytes
// have been given back or none is left.
void ReleaseCache(long long needed) {
    ZoneBlock *block = newest[ZONE_TAG_CACHE];
    while (block->older != nullptr) {
        block = block->older;
    }
    while (block != nullptr) {
        ZoneBlock *next = block->newer;
        needed -= block->size;
        Release(block);
        if (needed <= 0) {
            break;
        }
        block = next;
    }
}

} // namespace

void *Z_Malloc(int size, int tag, void **owner) {
    if (tag < 0 || tag >= ZONE_TAG_COUNT || tag == ZONE_TAG_RESERVED) {
        I_Error("Z_Malloc: attempted to allocate a block with an invalid tag: %i", tag);
    }
    if (tag >= ZONE_TAG_PURGEABLE && owner == nullptr) {
        I_Error("Z_Malloc: an owner is required for purgable blocks");
    }
    if (size < 0) {
        I_Error("Z_Malloc: failed on allocation of %i bytes", size);
    }

    const size_t total = static_cast<size_t>(size) + ZONE_HEADER_SIZE;
    auto *block = static_cast<ZoneBlock *>(malloc(total));
    while (block == nullptr) {
        if (newest[ZONE_TAG_CACHE] == nullptr) {
            I_Error("Z_Malloc: failed on allocation of %i bytes", size);
        }
        ReleaseCache(static_cast<long long>(total));
        block = static_cast<ZoneBlock *>(malloc(total));
    }

    block->id = ZONEID;
    block->tag = tag;
    block->size = size;
    block->owner = owner;
    block->newer = nullptr;
    block->older = newest[tag];
    if (block->older != nullptr) {
        block->older->newer = block;
    }
    newest[tag] = block;

    void *memory = UserMemory(block);
    if (owner != nullptr) {
        *owner = memory;
    }
    return memory;
}

void Z_Free(void *ptr) {
    if (ptr == nullptr) {
        return;
    }
    auto *block = reinterpret_cast<ZoneBlock *>(static_cast<char *>(ptr) - ZONE_HEADER_SIZE);
    if (block->id != ZONEID) {
        I_Error("Z_Free: freed a pointer without ZONEID");
    }
    Release(block);
}

const ZoneBlock *Z_NewestBlock(int tag) {
    return tag >= 0 && tag < ZONE_TAG_COUNT ? newest[tag] : nullptr;
}
