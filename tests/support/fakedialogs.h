#pragma once

#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/printing.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

// Dialogs that answer from a script. Every dialog the program shows must have been expected,
// in order; an unexpected dialog, or an expected one that never came, fails the test (see
// verify()).
class FakeDialogs : public Dialogs
{
public:
    enum class Kind { SaveFile, OpenFile, SaveChanges, Choice, Message };

    struct Expectation
    {
        Kind kind;
        QString path; // the answer of a file dialog; empty: cancelled
        SaveChoice choice = SaveChoice::Cancelled;
        QString mustContain; // a message's or question's text (with its detail) must contain this
        std::function<void()> whileShown; // runs while the dialog is "up"
        int answer = -1; // a question's button, -1: dismissed
    };

    void expectSaveFile(const QString &answer, std::function<void()> whileShown = {});
    void expectOpenFile(const QString &answer, std::function<void()> whileShown = {});
    void expectSaveChanges(SaveChoice answer, std::function<void()> whileShown = {});
    void expectMessage(const QString &mustContain = {});
    // A question (askChoice) whose text contains `mustContain`, answered with button `answer`
    // (-1: dismissed with Escape).
    void expectChoice(int answer, const QString &mustContain = {});

    // Records a failure found elsewhere (another seam asked for something nobody expected).
    void reportProblem(const QString &problem) { m_problems << problem; }

    // Empty when every expected dialog came, in order, and no other; otherwise what went wrong.
    QString problems() const;
    void reset();

    QString askSaveFile(const QString &suggestedName, const QList<FileType> &types,
                        const QString &startFolder = {}) override;
    QString askOpenFile(const QList<FileType> &types) override;
    SaveChoice askSaveChanges() override;
    int askChoice(const QString &text, const QString &detail, const QStringList &buttons) override;
    void showMessage(const QString &text, const QString &detail) override;

    // What the program showed, for checks.
    QStringList suggestedNames;
    QStringList startFolders; // of each save dialog; empty: the dialog's own choice
    QList<QList<FileType>> filters;
    QStringList messages; // text, then "\n" and the detail when there is one

private:
    Expectation *next(Kind kind, const QString &what);

    QList<Expectation> m_script;
    QStringList m_problems;
};

// The print dialog, when no test asked for it: the call is reported as a problem of the
// dialogs and answered as cancelled, so a test never blocks on a real print dialog.
class UnexpectedPrinting : public Printing
{
public:
    explicit UnexpectedPrinting(FakeDialogs *dialogs) : m_dialogs(dialogs) { }
    PrintJob openPrinterDialog() override
    {
        m_dialogs->reportProblem(QStringLiteral("unexpected print dialog"));
        return {};
    }

private:
    FakeDialogs *m_dialogs;
};

class FakeDesktop : public Desktop
{
public:
    void openUrl(const QUrl &url) override { opened << url; }
    QList<QUrl> opened;
};
