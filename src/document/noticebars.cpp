/*
 * Notice bars are pale message strips above the editor, each with its own buttons. NoticeBar holds
 * the label, the row layout and the height the window reserves for it. DiskChangeBar reports a
 * file changed or removed on disk, and LongLinesBar reports a document shown with broken lines.
 * Every bar starts hidden, and each show method sets the text and then makes its bar visible.
 */
#include "document/noticebars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {
constexpr int kNoticeBarHeight = 36;
}

NoticeBar::NoticeBar(const QString &objectName, int height, QWidget *parent)
    : QWidget(parent),
      m_message(new QLabel(this)),
      m_layout(new QHBoxLayout(this)),
      m_height(height)
{
    setObjectName(objectName);
    // Without autofill the palette's Window colour set below would not be painted behind the bar.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xCE));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    m_layout->setContentsMargins(8, 2, 4, 2);
    m_layout->addWidget(m_message, 1);
    // A bar stays hidden until a show method runs, so an idle bar takes no room.
    setVisible(false);
}

QString NoticeBar::text() const
{
    return m_message->text();
}

void NoticeBar::setText(const QString &text)
{
    m_message->setText(text);
}

QPushButton *NoticeBar::addButton(const QString &caption, const QString &objectName)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    m_layout->addWidget(button);
    return button;
}

DiskChangeBar::DiskChangeBar(QWidget *parent)
    : NoticeBar(QStringLiteral("diskChangeBar"), kNoticeBarHeight, parent)
{
    m_reload = addButton(tr("Reload"), QStringLiteral("reloadButton"));
    QPushButton *keep = addButton(tr("Keep Mine"), QStringLiteral("keepMineButton"));
    connect(m_reload, &QPushButton::clicked, this, &DiskChangeBar::reloadRequested);
    connect(keep, &QPushButton::clicked, this, &DiskChangeBar::keepMineRequested);
}

void DiskChangeBar::showChange(const QString &documentName, bool deleted)
{
    setText(deleted ? tr("\u201c%1\u201d was deleted or moved by another program. Save writes it "
                         "again.")
                          .arg(documentName)
                    : tr("\u201c%1\u201d was changed by another program.").arg(documentName));
    // Reload is hidden for a deleted file, since there is nothing to reload. It is shown again for
    // a plain change, so a deleted notice followed by a changed one gets its button back.
    m_reload->setVisible(!deleted);
    setVisible(true);
}

LongLinesBar::LongLinesBar(QWidget *parent)
    : NoticeBar(QStringLiteral("longLinesBar"), 2 * kNoticeBarHeight, parent)
{
    message()->setWordWrap(true);
    QPushButton *editAnyway = addButton(tr("Edit Anyway"), QStringLiteral("editAnywayButton"));
    connect(editAnyway, &QPushButton::clicked, this, &LongLinesBar::editAnywayRequested);
}

void LongLinesBar::showLongestLine(qsizetype characters)
{
    // %L1 groups the digits by the locale, so 1234567 reads "1,234,567" in English.
    setText(tr("This document has a line of %L1 characters. So that the editor stays quick, "
               "long lines are shown broken into pieces and the document is read-only; the "
               "file itself is unchanged.")
                .arg(characters));
    setVisible(true);
}
