#include "treememory.h"

#include <cmark-gfm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mmd {

namespace {

// Every block has a header of kAlign bytes before it that names its size class, so that the
// blocks are aligned as the system allocator's are.
constexpr size_t kAlign = 16;
constexpr size_t kStepLimit = 1024; // classes of 16, 32, ... 1024 bytes
constexpr int kStepClasses = kStepLimit / kAlign;
constexpr size_t kPowerLimit = size_t(64) << 10; // then 2 KB, 4 KB, ... 64 KB
constexpr int kClasses = kStepClasses + 6;
constexpr uint32_t kSystem = kClasses; // a block of the system allocator's
constexpr size_t kChunk = size_t(1) << 20;

struct Header
{
    uint32_t sizeClass;
    uint32_t unused;
    uint64_t systemBytes; // for a system block: its size
};
static_assert(sizeof(Header) == kAlign);

struct FreeBlock
{
    FreeBlock *next;
};

struct Lists
{
    FreeBlock *free[kClasses] = {};
    char *next = nullptr; // the unused end of the current chunk
    char *end = nullptr;
};

thread_local Lists t_lists;

[[noreturn]] void outOfMemory()
{
    std::fputs("multimarkdown: not enough memory to convert the document\n", stderr);
    std::abort();
}

int sizeClassOf(size_t bytes)
{
    if (bytes <= kStepLimit)
        return bytes == 0 ? 0 : static_cast<int>((bytes - 1) / kAlign);
    int c = kStepClasses;
    for (size_t capacity = 2 * kStepLimit; capacity < bytes; capacity *= 2)
        ++c;
    return c;
}

size_t capacityOf(uint32_t sizeClass)
{
    return sizeClass < kStepClasses ? (sizeClass + 1) * kAlign
                                    : (2 * kStepLimit) << (sizeClass - kStepClasses);
}

Header *headerOf(void *block)
{
    return reinterpret_cast<Header *>(static_cast<char *>(block) - kAlign);
}

// A block of at least `bytes`, its content undefined.
void *take(size_t bytes)
{
    if (bytes > kPowerLimit) {
        if (bytes > SIZE_MAX - kAlign)
            outOfMemory();
        auto *h = static_cast<Header *>(std::malloc(kAlign + bytes));
        if (!h)
            outOfMemory();
        h->sizeClass = kSystem;
        h->systemBytes = bytes;
        return h + 1;
    }
    Lists &lists = t_lists;
    const int c = sizeClassOf(bytes);
    if (FreeBlock *b = lists.free[c]) {
        lists.free[c] = b->next;
        return b;
    }
    const size_t whole = kAlign + capacityOf(c);
    if (static_cast<size_t>(lists.end - lists.next) < whole) {
        // The rest of the chunk is left unused: at most 64 KB of a megabyte.
        lists.next = static_cast<char *>(std::malloc(kChunk));
        if (!lists.next)
            outOfMemory();
        lists.end = lists.next + kChunk;
    }
    auto *h = reinterpret_cast<Header *>(lists.next);
    lists.next += whole;
    h->sizeClass = static_cast<uint32_t>(c);
    return h + 1;
}

void give(void *block)
{
    if (!block)
        return;
    Header *h = headerOf(block);
    if (h->sizeClass == kSystem) {
        std::free(h);
        return;
    }
    auto *b = static_cast<FreeBlock *>(block);
    Lists &lists = t_lists;
    b->next = lists.free[h->sizeClass];
    lists.free[h->sizeClass] = b;
}

void *zeroed(size_t count, size_t size)
{
    if (size && count > SIZE_MAX / size)
        outOfMemory();
    void *block = take(count * size);
    std::memset(block, 0, count * size);
    return block;
}

void *resized(void *block, size_t bytes)
{
    if (!block)
        return take(bytes);
    Header *h = headerOf(block);
    const size_t capacity = h->sizeClass == kSystem ? h->systemBytes : capacityOf(h->sizeClass);
    if (bytes <= capacity)
        return block;
    void *larger = take(bytes);
    std::memcpy(larger, block, capacity);
    give(block);
    return larger;
}

cmark_mem g_memory = {zeroed, resized, give};

} // namespace

cmark_mem *treeMemory()
{
    return &g_memory;
}

} // namespace mmd
