/*
 * Checks layoutForSize against fixed geometries. The rows show a 20-pixel margin, an editor and a
 * preview that split the width left after three margins, and a 200x20 hint centred in the bottom
 * margin. For 1200x800: (1200 - 60) / 2 = 570 wide, the preview starts at 20 + 570 + 20 = 610,
 * both are 800 - 40 = 760 tall, and the hint sits at (1200 - 200) / 2 = 500, 800 - 20 = 780.
 */
#include "document/resizelayout.h"

#include <QTest>

class TestResizeLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
};

void TestResizeLayout::layout_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QRect>("editor");
    QTest::addColumn<QRect>("preview");
    QTest::addColumn<QRect>("hint");

    QTest::newRow("initial size 1200x800 gives the design geometry")
        << QSize(1200, 800) << QRect(20, 20, 570, 760) << QRect(610, 20, 570, 760)
        << QRect(500, 780, 200, 20);
    QTest::newRow("1600x1000") << QSize(1600, 1000) << QRect(20, 20, 770, 960)
                               << QRect(810, 20, 770, 960) << QRect(700, 980, 200, 20);
    QTest::newRow("minimum 64x64: hint starts left of the window")
        << QSize(64, 64) << QRect(20, 20, 2, 24) << QRect(42, 20, 2, 24) << QRect(-68, 44, 200, 20);
    QTest::newRow("odd width truncates every half pixel the same way")
        << QSize(1201, 801) << QRect(20, 20, 570, 761) << QRect(610, 20, 570, 761)
        << QRect(500, 781, 200, 20);
    // (65 - 200) / 2 is -67.5 and is expected as -67, truncated toward zero, while the panes' (65
    // - 60) / 2 = 2.5 becomes 2.
    QTest::newRow("odd width with a negative half hint")
        << QSize(65, 64) << QRect(20, 20, 2, 24) << QRect(42, 20, 2, 24) << QRect(-67, 44, 200, 20);
}

void TestResizeLayout::layout()
{
    QFETCH(QSize, content);
    const Window1Layout got = layoutForSize(content.width(), content.height());
    QTEST(got.editor, "editor");
    QTEST(got.preview, "preview");
    QTEST(got.hint, "hint");
}

QTEST_GUILESS_MAIN(TestResizeLayout)
#include "tst_resizelayout.moc"
