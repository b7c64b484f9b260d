/*
 * Zooms an editor by whole steps over a base font: apply() sets the editor's font to
 * zoomed(m_base, m_steps), setSteps() clamps and emits stepsChanged() only on a change, and
 * Ctrl+wheel over the viewport adds whole notches. Parented to the editor, it lives as long as the
 * editor.
 */
#include "editor/editorzoom.h"

#include <QPlainTextEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

EditorZoom::EditorZoom(QPlainTextEdit *editor)
    : QObject(editor), m_editor(editor), m_base(editor->font())
{
    setObjectName(QStringLiteral("EditorZoom"));
    // Wheel events reach the scroll area's viewport.
    editor->viewport()->installEventFilter(this);
}

QFont EditorZoom::zoomed(const QFont &base, int steps)
{
    QFont font = base;
    // Pixel sizes move 4/3 pixel a step in integer arithmetic (3 steps: 4 px, 1 step: 1 px); the
    // top is kLargest or the base if bigger, so step 0 never shrinks a large base.
    if (base.pointSizeF() > 0)
        font.setPointSizeF(std::clamp(base.pointSizeF() + steps, double(kSmallest),
                                      double(std::max<qreal>(kLargest, base.pointSizeF()))));
    else if (base.pixelSize() > 0)
        font.setPixelSize(std::clamp(base.pixelSize() + steps * 4 / 3, kSmallest,
                                     std::max(kLargest, base.pixelSize())));
    return font;
}

void EditorZoom::setBaseFont(const QFont &font)
{
    m_base = font;
    apply();
}

void EditorZoom::setSteps(int steps)
{
    // No further than the limits: a step that changes nothing is not taken.
    const double size = m_base.pointSizeF() > 0 ? m_base.pointSizeF() : m_base.pixelSize() * 0.75;
    // A pixel counts as 0.75 point here; a 10 pt base allows -6 to 86 steps.
    steps = std::clamp(steps, int(std::floor(kSmallest - size)),
                       int(std::ceil(std::max<double>(kLargest, size) - size)));
    if (steps == m_steps)
        return;
    m_steps = steps;
    apply();
    Q_EMIT stepsChanged(m_steps);
}

void EditorZoom::apply()
{
    m_editor->setFont(zoomed(m_base, m_steps));
}

bool EditorZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier))
        return QObject::eventFilter(watched, event);
    m_wheel += wheel->angleDelta().y();
    const int steps = m_wheel / QWheelEvent::DefaultDeltasPerStep;
    // The rest is kept, sign and all: -150 makes one step down with -30 waiting.
    m_wheel -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        setSteps(m_steps + steps);
    // Taken even short of a step, so the editor's own Ctrl+wheel handling never sees it.
    return true;
}
