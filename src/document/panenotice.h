#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// A quiet note along the bottom of the preview pane, for trouble the user need not stop for:
// the page cannot follow the typing. It never takes the keyboard focus, so typing goes on; the
// full text is one click away (Details…) and in its tooltip. Gone with clear().
class PaneNotice : public QWidget
{
    Q_OBJECT

public:
    // A child of `pane`, kept along its bottom edge.
    explicit PaneNotice(QWidget *pane);

    void showNotice(const QString &text, const QString &detail);
    void clear();

    QString text() const { return m_message; }
    QString detail() const { return m_detail; }

Q_SIGNALS:
    void detailsRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QLabel *m_label;
    QPushButton *m_details;
    QString m_message;
    QString m_detail;
};
