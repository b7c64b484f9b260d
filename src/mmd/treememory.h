#pragma once

struct cmark_mem;

namespace mmd {

// The memory the parser's trees are made of: blocks kept by size on lists of their own and
// handed out again as they are freed, taken from large chunks of the heap that the program
// never gives back. A parse makes and frees hundreds of thousands of small blocks (a node, a
// piece of text, a delimiter), which the system allocator spent a quarter of the converter's
// time on; here a block comes from the front of its list or the end of the current chunk, and
// the next piece of a large document reuses the blocks of the one before, warm in the cache.
// Blocks over 64 KB (a long code block's text) come from the system allocator. Each thread has
// lists of its own; a block freed by another thread joins that thread's lists. On exhausted
// memory the program aborts, as the library's own allocator does.
cmark_mem *treeMemory();

} // namespace mmd
