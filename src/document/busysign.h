#pragma once

#include "document/paneoverlay.h"

#include <QTimer>

class QLabel;
class QPushButton;
class QShortcut;

// The quiet sign in a corner of the preview pane while a conversion runs longer than a moment,
// with a Stop button; Escape inside the pane stops as well. The owner tells it when a
// conversion starts and ends, and stops the conversion on stopRequested().
class BusySign : public PaneOverlay
{
    Q_OBJECT

public:
    // How long a conversion runs before the sign shows.
    static constexpr int kDelayMs = 300;

    // A child of `pane`, kept in its top right corner, saying `text` ("Making the preview…"
    // when empty).
    explicit BusySign(QWidget *pane, const QString &text = {});

    // What the sign says, also while it shows: the step a long task has reached.
    void setText(const QString &text);
    QString text() const;

    void conversionStarted();
    void conversionEnded();
    // A conversion runs and the sign is waiting for the delay to pass.
    bool isPending() const { return m_delay.isActive(); }

Q_SIGNALS:
    void stopRequested();

protected:
    void place() override;

private:
    void showSign();

    QTimer m_delay;
    QLabel *m_text;
    QPushButton *m_stop;
    QShortcut *m_escape;
};
