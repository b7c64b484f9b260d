#pragma once

#include "document/paneoverlay.h"

class QLabel;
class QPushButton;

// A quiet note along the bottom of the preview pane, for trouble the user need not stop for:
// the page cannot follow the typing. Typing goes on; the full text is one click away
// (Details…) and in its tooltip. Gone with clear().
class PaneNotice : public PaneOverlay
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
    void place() override;

private:
    QLabel *m_label;
    QPushButton *m_details;
    QString m_message;
    QString m_detail;
};
