#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

// A pale bar above the editor with a message and buttons after it. Hidden until there is
// something to say; the window places it (see Window1::Event_Resized) and asks for its height.
class NoticeBar : public QWidget
{
    Q_OBJECT

public:
    NoticeBar(const QString &objectName, int height, QWidget *parent);

    QString text() const;
    int barHeight() const { return m_height; }

protected:
    void setText(const QString &text);
    QPushButton *addButton(const QString &caption, const QString &objectName);
    QLabel *message() const { return m_message; }

private:
    QLabel *m_message;
    QHBoxLayout *m_layout;
    int m_height;
};

// "“notes.md” was changed by another program." with Reload and Keep Mine; for a deleted file
// only the message, since Save writes it again.
class DiskChangeBar : public NoticeBar
{
    Q_OBJECT

public:
    explicit DiskChangeBar(QWidget *parent);

    void showChange(const QString &documentName, bool deleted);

Q_SIGNALS:
    void reloadRequested();
    void keepMineRequested();

private:
    QPushButton *m_reload;
};

// The document is shown with its long lines broken and read-only; Edit Anyway shows them whole.
class LongLinesBar : public NoticeBar
{
    Q_OBJECT

public:
    explicit LongLinesBar(QWidget *parent);

    void showLongestLine(qsizetype characters);

Q_SIGNALS:
    void editAnywayRequested();
};
