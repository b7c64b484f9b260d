#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Go to Line: a one-field bar under the editor (no dialog to dismiss). Return moves the caret
// to the start of the line typed and gives the editor the focus; Escape just closes.
class GoToLineBar : public QWidget
{
    Q_OBJECT

public:
    GoToLineBar(QPlainTextEdit *editor, QWidget *parent);

    // Shows the bar with the caret's line in its field, selected.
    void openBar();
    void closeBar();
    int barHeight() const;
    QLineEdit *lineField() const { return m_field; }

    // Moves the caret to the start of `line` (1 is the first; beyond the end, the last line).
    void goToLine(int line);

Q_SIGNALS:
    void layoutChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_editor;
    QLineEdit *m_field;
    QLabel *m_range;
};
