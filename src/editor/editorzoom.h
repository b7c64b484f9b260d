#pragma once

#include <QFont>
#include <QObject>

class QPlainTextEdit;

// Zoom of an editor's text: a number of steps on top of a base font that someone else owns
// (the Preferences choice). A step is one point; the text stays between kSmallest and kLargest
// points. Ctrl+wheel over the editor zooms too. The base font is what the editor shows at
// step 0, so a new Preferences choice keeps the zoom on top of it.
class EditorZoom : public QObject
{
    Q_OBJECT

public:
    explicit EditorZoom(QPlainTextEdit *editor);

    static constexpr int kSmallest = 4;
    static constexpr int kLargest = 96;

    QFont baseFont() const { return m_base; }
    void setBaseFont(const QFont &font);
    int steps() const { return m_steps; }
    void setSteps(int steps);

    void zoomIn() { setSteps(m_steps + 1); }
    void zoomOut() { setSteps(m_steps - 1); }
    void reset() { setSteps(0); }

    // The font shown for `base` zoomed by `steps`.
    static QFont zoomed(const QFont &base, int steps);

Q_SIGNALS:
    void stepsChanged(int steps);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    QPlainTextEdit *m_editor;
    QFont m_base;
    int m_steps = 0;
    int m_wheel = 0; // wheel movement not yet a whole step (fine-grained wheels and touchpads)
};
