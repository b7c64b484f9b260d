#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <vector>

// One heading of the outline.
struct OutlineHeading
{
    int line = 0; // the heading's line (block number) in the text
    int level = 1; // 1..6
    QString title;
    friend bool operator==(const OutlineHeading &, const OutlineHeading &) = default;
};

// The headings of a document as a tree: a heading holds the headings below it of a deeper
// level, up to the next one of its own level or higher ("# A", "### B", "## C": B and C are
// both under A). One column, the title; an empty heading shows as "(untitled)".
//
// setHeadings() changes only what changed: new line numbers alone (text typed above the
// headings) signal nothing, new titles at the same places signal dataChanged, and only a
// heading added, removed or moved to another level resets the model.
class OutlineModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit OutlineModel(QObject *parent = nullptr);

    void setHeadings(const QList<OutlineHeading> &headings);
    // Heading `heading` is now called `title` (typing in a heading): dataChanged only.
    void setTitle(int heading, const QString &title);
    const QList<OutlineHeading> &headings() const { return m_headings; }

    // The heading at `index`, or -1; its place in headings().
    int headingAt(const QModelIndex &index) const;
    QModelIndex indexOfHeading(int heading) const;
    // The heading whose section holds `line`: the last one at or above it; -1 above the first.
    int headingOfLine(int line) const;

    static constexpr int kLineRole = Qt::UserRole + 1; // the heading's line
    static constexpr int kLevelRole = Qt::UserRole + 2;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void buildTree();

    QList<OutlineHeading> m_headings;
    // The tree: each heading's parent (-1 for the top) and row; the children of each heading
    // and of the top (last entry).
    std::vector<int> m_parent;
    std::vector<int> m_row;
    std::vector<std::vector<int>> m_children;
};
