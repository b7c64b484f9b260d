#pragma once

#include "editor/findquery.h"

#include <QDeadlineTimer>
#include <QTextBlock>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The find and replace bar under the editor (Kate's search bar is the model): searches as you
// type from where the caret was when the bar opened, marks the matches on screen, counts them
// all ("3 of 12"), and wraps around; Replace and Replace All (one undo step).
//
// A document of megabytes is searched in slices from a zero timer, so the window never waits
// long: the count grows while it runs, and only the matches near the screen are marked.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    FindBar(QPlainTextEdit *editor, QWidget *parent);

    // Opens the bar for finding (the replace row hidden) or for replacing, with the find field
    // focused and its text selected; a selection of one line in the editor becomes the query.
    void openFind();
    void openReplace();
    // Hides the bar, takes the marks away and gives the editor the focus.
    void closeBar();

    // Select the next or previous match, wrapping around; the bar opens if it is closed and
    // there is nothing to find yet.
    void findNext();
    void findPrevious();
    // Replaces the selected match and selects the next; selects the next when the selection
    // is not a match.
    void replace();
    // Replaces every match in one undo step.
    void replaceAll();

    // The height the bar wants for its rows as they are shown.
    int barHeight() const;
    FindQuery query() const;
    // What the bar says: "3 of 12", "No matches", a bad pattern's message...
    QString status() const;
    // The matches counted, or -1 while the count runs.
    qsizetype matchCount() const { return m_counting ? -1 : m_matches.size(); }
    QLineEdit *findField() const { return m_findField; }
    QLineEdit *replaceField() const { return m_replaceField; }

Q_SIGNALS:
    // Shown, hidden, or a row shown or hidden: the window lays the editor out again.
    void layoutChanged();
    // The count is complete.
    void countFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Match
    {
        int start = 0;
        int length = 0;
    };

    void open(bool replacing);
    void queryChanged();
    void restartCount(bool jump);
    void countSlice();
    void finishCount();
    void select(const Match &match);
    // The match found by a scan of the document from `from` in one direction, wrapping.
    std::optional<Match> scanFor(int from, bool backward) const;
    std::optional<Match> selectedMatch() const;
    qsizetype indexOf(const Match &match) const;
    void showStatus();
    void updateMarks();

    QPlainTextEdit *m_editor;
    QLineEdit *m_findField;
    QLineEdit *m_replaceField;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWords;
    QCheckBox *m_regularExpression;
    QLabel *m_status;
    QLabel *m_replaceLabel;
    QPushButton *m_replaceButton;
    QPushButton *m_replaceAllButton;
    QWidget *m_replaceRow;

    FindPattern m_pattern;
    int m_searchStart = 0; // where the caret was when the bar opened: typing finds from here
    QList<Match> m_matches; // in order once the count is complete
    QList<Match> m_wrapped; // while counting: the matches before the start block
    bool m_counting = false;
    bool m_jumpPending = false; // select the first match from m_searchStart when it is found
    QTextBlock m_scan; // the next block to count
    int m_scanStartBlock = 0;
    bool m_scanWrapped = false;
    QTimer m_counter;
    QTimer m_recount;
    QString m_message; // the last Replace All's report, until the query changes
};
