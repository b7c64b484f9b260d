/*
 * Each test builds a window with an editor and a pane side by side, with the BusySign as a child
 * of the pane. The editor starts with focus, because several checks require the sign to leave
 * focus there. The sign is driven only through conversionStarted and conversionEnded. Its result
 * is read from isPending, isVisible, its geometry and the stopRequested signal.
 */
#include "document/busysign.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The busy sign over a pane beside an editor, as the document window places it.
class TestBusySign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showsOnlyAfterTheDelay();
    void quickConversionShowsNothing();
    void stopButtonKeepsTheEditorsFocus();
    void escapeInsideThePaneStops();
    void staysInsideThePane();

private:
    // Owns the whole widget tree. The raw pointers below are its children and dangle once cleanup
    // resets it.
    std::unique_ptr<QWidget> m_window;
    QPlainTextEdit *m_editor = nullptr;
    QWidget *m_pane = nullptr;
    QLineEdit *m_inPane = nullptr; // stands for the web view's own widget
    BusySign *m_sign = nullptr;
};

void TestBusySign::init()
{
    // A fresh window per test, so no timer or visibility left from the previous test's sign
    // carries over.
    m_window = std::make_unique<QWidget>();
    auto *row = new QHBoxLayout(m_window.get());
    m_editor = new QPlainTextEdit(m_window.get());
    m_pane = new QWidget(m_window.get());
    m_inPane = new QLineEdit(m_pane);
    row->addWidget(m_editor, 1);
    row->addWidget(m_pane, 1);
    m_sign = new BusySign(m_pane);
    m_window->resize(800, 400);
    m_window->show();
    // Focus and key events are only reliable once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Waiting until the editor really holds focus makes the later hasFocus checks meaningful.
    m_editor->setFocus();
    QTRY_VERIFY(m_editor->hasFocus());
}

void TestBusySign::cleanup()
{
    m_window.reset();
}

void TestBusySign::showsOnlyAfterTheDelay()
{
    QElapsedTimer clock;
    clock.start();
    m_sign->conversionStarted();
    QVERIFY(!m_sign->isVisible());
    // Between the start and the delay the sign is pending but hidden.
    QVERIFY(m_sign->isPending());
    QTRY_VERIFY(m_sign->isVisible());
    // The 5 ms slack allows for timer granularity. Showing much earlier than kDelayMs would still
    // fail.
    QVERIFY(clock.elapsed() >= BusySign::kDelayMs - 5);
    QVERIFY(m_editor->hasFocus());
    // A superseding conversion keeps the sign up.
    m_sign->conversionStarted();
    QVERIFY(m_sign->isVisible());
    m_sign->conversionEnded();
    QVERIFY(!m_sign->isVisible());
}

void TestBusySign::quickConversionShowsNothing()
{
    // Ending before the delay cancels the pending state, so the sign never appears.
    m_sign->conversionStarted();
    m_sign->conversionEnded();
    QVERIFY(!m_sign->isPending());
    QVERIFY(!m_sign->isVisible());
}

void TestBusySign::stopButtonKeepsTheEditorsFocus()
{
    QSignalSpy stop(m_sign, &BusySign::stopRequested);
    m_sign->conversionStarted();
    QTRY_VERIFY(m_sign->isVisible());
    // The stop button is looked up by its object name, so renaming it breaks this test.
    auto *button = m_sign->findChild<QPushButton *>(QStringLiteral("BusySignStop"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(stop.size(), 1);
    // Clicking the button must not move focus from the editor.
    QVERIFY(m_editor->hasFocus());
}

void TestBusySign::escapeInsideThePaneStops()
{
    QSignalSpy stop(m_sign, &BusySign::stopRequested);
    m_sign->conversionStarted();
    QTRY_VERIFY(m_sign->isVisible());
    // Escape in the editor belongs to the editor.
    QTest::keyClick(m_editor, Qt::Key_Escape);
    QCOMPARE(stop.size(), 0);
    m_inPane->setFocus();
    // Escape only reaches the pane's child once that child has focus.
    QTRY_VERIFY(m_inPane->hasFocus());
    QTest::keyClick(m_inPane, Qt::Key_Escape);
    QCOMPARE(stop.size(), 1);
    // Without a conversion Escape does nothing here.
    m_sign->conversionEnded();
    QTest::keyClick(m_inPane, Qt::Key_Escape);
    QCOMPARE(stop.size(), 1);
}

void TestBusySign::staysInsideThePane()
{
    m_sign->conversionStarted();
    QTRY_VERIFY(m_sign->isVisible());
    // The pane's rect is in the pane's own coordinates, the same ones as the sign's geometry,
    // because the sign is the pane's child.
    QVERIFY(m_pane->rect().contains(m_sign->geometry()));
    m_window->resize(1200, 500);
    QTRY_VERIFY(m_pane->width() > 500);
    QVERIFY(m_pane->rect().contains(m_sign->geometry()));
    // Being within 20 pixels of the widened pane's right edge shows the sign followed the resize,
    // not just stayed inside the old bounds.
    QVERIFY(m_sign->geometry().right() > m_pane->width() - 20);
}

QTEST_MAIN(TestBusySign)
#include "tst_busysign.moc"
