#pragma once

#include "editor/textcount.h"

#include <QStatusBar>

class QLabel;
class QPlainTextEdit;
class TextCounter;

// The status bar under the document window: the words, characters and reading time of the
// document, or of the selection while there is one, and the caret's line and column (both
// from 1; the column in characters). Counting follows the typing line by line (TextCounter)
// and never holds it up.
class EditorStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    EditorStatusBar(QPlainTextEdit *editor, QWidget *parent = nullptr);

    TextCounter *counter() const { return m_counter; }
    // What the counts show now: of the selection, or of the document.
    TextCount shownCount() const { return m_shown; }
    QString countText() const;
    QString positionText() const;

private:
    void showCounts();
    void showPosition();

    QPlainTextEdit *m_editor;
    TextCounter *m_counter;
    QLabel *m_counts;
    QLabel *m_position;
    TextCount m_shown;
};
