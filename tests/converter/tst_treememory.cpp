/*
 * Checks mmd::treeMemory, a cmark_mem whose calloc, realloc and free the tests call directly, with
 * sizes set at the edges the row labels name. Each test allocates, writes known bytes and then
 * checks four things. A block must come back zeroed and 16-byte aligned even after a dirty free,
 * realloc must keep the old bytes, thousands of random live blocks must never overwrite one
 * another, and free and realloc must accept null.
 */
#include "treememory.h"

#include <cmark-gfm.h>

#include <QTest>

#include <cstring>
#include <random>
#include <vector>

// The converter's allocator for the parser's trees (src/mmd/treememory.h): blocks of every size
// class, of the largest and of the system allocator's, as the library uses them: zeroed on
// request also when a block comes back dirty from its list, their content kept when they grow,
// and no two live blocks sharing a byte.
class TestTreeMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zeroedAlsoWhenReused_data();
    void zeroedAlsoWhenReused();
    void growingKeepsTheContent_data();
    void growingKeepsTheContent();
    void liveBlocksDoNotOverlap();
    void nullIsFreedAndResizedAsNothing();
};

void TestTreeMemory::zeroedAlsoWhenReused_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    QTest::newRow("one byte") << 1 << 1;
    QTest::newRow("nothing") << 0 << 8;
    QTest::newRow("a class's whole size") << 1 << 16;
    QTest::newRow("one over a class") << 1 << 17;
    // 3 × 136 = 408 bytes; the block's size is the product of calloc's two arguments.
    QTest::newRow("nodes of a kind") << 3 << 136;
    QTest::newRow("the largest stepped class") << 1 << 1024;
    QTest::newRow("the first doubled class") << 1 << 1025;
    // 16 × 4096 = 65536 bytes, one short of the next row's 65537.
    QTest::newRow("the largest class") << 16 << 4096;
    QTest::newRow("the system allocator's") << 1 << 65537;
}

void TestTreeMemory::zeroedAlsoWhenReused()
{
    QFETCH(int, count);
    QFETCH(int, size);
    cmark_mem *mem = mmd::treeMemory();
    // With count 0 this is 0: calloc must still return a block, and the checks below then touch no
    // byte.
    const size_t bytes = size_t(count) * size_t(size);
    // A block dirtied and freed comes back first from its list.
    auto *dirty = static_cast<unsigned char *>(mem->calloc(count, size));
    QVERIFY(dirty);
    std::memset(dirty, 0xA5, bytes);
    mem->free(dirty);
    auto *block = static_cast<unsigned char *>(mem->calloc(count, size));
    QVERIFY(block);
    // Blocks must start on a 16-byte boundary, also when reused.
    QCOMPARE(reinterpret_cast<uintptr_t>(block) % 16, uintptr_t(0));
    for (size_t i = 0; i < bytes; ++i)
        QCOMPARE(block[i], 0);
    mem->free(block);
}

void TestTreeMemory::growingKeepsTheContent_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("within its class") << 20 << 32;
    QTest::newRow("to the next stepped class") << 32 << 33;
    QTest::newRow("into the doubled classes") << 1000 << 3000;
    QTest::newRow("into the system allocator's") << 40000 << 200000;
    QTest::newRow("between system blocks") << 100000 << 300000;
    QTest::newRow("shrinking") << 5000 << 10;
}

void TestTreeMemory::growingKeepsTheContent()
{
    QFETCH(int, from);
    QFETCH(int, to);
    cmark_mem *mem = mmd::treeMemory();
    auto *block = static_cast<unsigned char *>(mem->calloc(1, from));
    // The pattern i*7+1 wraps modulo 256 through the cast, so neighbouring bytes differ and a
    // shifted copy would show.
    for (int i = 0; i < from; ++i)
        block[i] = static_cast<unsigned char>(i * 7 + 1);
    block = static_cast<unsigned char *>(mem->realloc(block, to));
    QVERIFY(block);
    // Only the bytes both sizes share are compared, so the shrinking row checks its first 10.
    for (int i = 0; i < std::min(from, to); ++i)
        QCOMPARE(block[i], static_cast<unsigned char>(i * 7 + 1));
    std::memset(block, 0x5A, to); // the whole new size is the caller's
    mem->free(block);
}

void TestTreeMemory::liveBlocksDoNotOverlap()
{
    cmark_mem *mem = mmd::treeMemory();
    // A fixed seed makes the 20000 steps replay the same sequence on every run.
    std::mt19937 rng(12);
    struct Live
    {
        unsigned char *data;
        size_t size;
        unsigned char mark;
    };
    std::vector<Live> live;
    for (int step = 0; step < 20000; ++step) {
        // When blocks are live, about one step in three frees or grows one of them; every other
        // step allocates a new block.
        if (!live.empty() && rng() % 3 == 0) {
            // free or grow one
            const size_t k = rng() % live.size();
            if (rng() % 2) {
                mem->free(live[k].data);
                live.erase(live.begin() + static_cast<long>(k));
            } else {
                // Grows by 0 to 2999 bytes, and the new tail gets the block's own mark, so the
                // whole block should still hold one value.
                const size_t size = live[k].size + rng() % 3000;
                live[k].data = static_cast<unsigned char *>(mem->realloc(live[k].data, size));
                std::memset(live[k].data + live[k].size, live[k].mark, size - live[k].size);
                live[k].size = size;
            }
            continue;
        }
        // One allocation in eight may reach 70000 bytes, past 65536, while the rest stay under
        // 301.
        const size_t size = rng() % 8 == 0 ? 1 + rng() % 70000 : 1 + rng() % 300;
        // Marks run from 1 to 255 and are never 0, so a block left zeroed or overwritten with
        // another block's mark is caught.
        const auto mark = static_cast<unsigned char>(1 + step % 255);
        auto *data = static_cast<unsigned char *>(mem->calloc(1, size));
        std::memset(data, mark, size);
        live.push_back({data, size, mark});
    }
    for (const Live &l : live) {
        for (size_t i = 0; i < l.size; ++i) {
            if (l.data[i] != l.mark)
                QFAIL("a live block was written through another");
        }
        mem->free(l.data);
    }
}

void TestTreeMemory::nullIsFreedAndResizedAsNothing()
{
    cmark_mem *mem = mmd::treeMemory();
    mem->free(nullptr);
    // realloc of null must act as a fresh allocation of 100 writable bytes.
    auto *block = static_cast<char *>(mem->realloc(nullptr, 100));
    QVERIFY(block);
    std::memset(block, 1, 100);
    mem->free(block);
}

QTEST_GUILESS_MAIN(TestTreeMemory)
#include "tst_treememory.moc"
