#pragma once

#include "app/quillweave.h"
#include "fakedialogs.h"

#include <QTest>

// The running application's scripted seams.
FakeDialogs &fakeDialogs();
FakeDesktop &fakeDesktop();

// Back to a just-started program without windows: every window destroyed, the settings at
// their initial values, the fakes emptied. Call from init().
void resetApplication();

// Shows one of the program's windows ("document", "welcome", "about", "preferences") and asks
// for it to become the active window.
QWidget *bringToFront(const QString &which);

// Waits until the document window's conversions have all ended: the preview shown or its
// failure reported, every export written or reported. False when they were still running after
// `ms` milliseconds.
bool waitForConversions(int ms = 120000);

// Fails the current test when the dialogs did not go as scripted.
#define QW_VERIFY_DIALOGS()                                                                        \
    do {                                                                                           \
        const QString problems_ = fakeDialogs().problems();                                        \
        QVERIFY2(problems_.isEmpty(), qPrintable(problems_));                                      \
    } while (false)

// Runs a GUI test class inside the real application object, with scripted dialogs and desktop
// and the converter of this build.
int runGuiTest(QObject *testObject, int argc, char **argv);

#define QW_GUI_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TestClass test;                                                                            \
        return runGuiTest(&test, argc, argv);                                                      \
    }
