/*
 * Turns a flat, line-ordered list of headings into the tree a QTreeView shows, without parent
 * pointers. buildTree() works out each heading's parent, row and siblings from the levels alone,
 * and every index carries its heading's place in m_headings as its internal id. setHeadings()
 * compares only the levels to choose between a full reset and per-row dataChanged, so the tree
 * vectors are rebuilt exactly when the count or a level differs.
 */
#include "editor/outlinemodel.h"

#include <algorithm>

OutlineModel::OutlineModel(QObject *parent) : QAbstractItemModel(parent)
{
    // Even with no headings this leaves one entry in m_children, the top's, which index() and
    // rowCount() read at m_children[count].
    buildTree();
}

void OutlineModel::setHeadings(const QList<OutlineHeading> &headings)
{
    // Same count and same level at each place means buildTree() would give the same tree, so rows
    // and indexes stay valid; the new line numbers are then copied without any signal.
    const bool sameShape = headings.size() == m_headings.size()
        && std::equal(headings.begin(), headings.end(), m_headings.begin(),
                      [](const OutlineHeading &a, const OutlineHeading &b) {
                          return a.level == b.level;
                      });
    if (!sameShape) {
        beginResetModel();
        m_headings = headings;
        buildTree();
        endResetModel();
        return;
    }
    QList<int> retitled;
    for (qsizetype i = 0; i < headings.size(); ++i) {
        if (headings[i].title != m_headings[i].title)
            retitled << int(i);
    }
    m_headings = headings;
    for (const int heading : retitled) {
        const QModelIndex at = indexOfHeading(heading);
        Q_EMIT dataChanged(at, at, {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void OutlineModel::setTitle(int heading, const QString &title)
{
    if (heading < 0 || heading >= m_headings.size() || m_headings[heading].title == title)
        return;
    m_headings[heading].title = title;
    const QModelIndex at = indexOfHeading(heading);
    Q_EMIT dataChanged(at, at, {Qt::DisplayRole, Qt::ToolTipRole});
}

void OutlineModel::buildTree()
{
    const int count = int(m_headings.size());
    m_parent.assign(count, -1);
    m_row.assign(count, 0);
    // count + 1 lists: the last one holds the top-level headings.
    m_children.assign(count + 1, {});
    // The open headings from the top down to the last one seen.
    std::vector<int> open;
    for (int i = 0; i < count; ++i) {
        // Closes every open heading at this level or deeper; with levels 1, 3, 2 the 3 is popped
        // at the 2 and the 1 stays, so both are children of the 1. A first heading at level 3
        // finds nothing open and goes to the top.
        while (!open.empty() && m_headings[open.back()].level >= m_headings[i].level)
            open.pop_back();
        const int parent = open.empty() ? -1 : open.back();
        std::vector<int> &siblings = m_children[parent < 0 ? count : parent];
        m_parent[i] = parent;
        m_row[i] = int(siblings.size());
        siblings.push_back(i);
        open.push_back(i);
    }
}

int OutlineModel::headingAt(const QModelIndex &index) const
{
    // An index of another model has an id that means nothing here, so it is refused.
    return index.isValid() && index.model() == this ? int(index.internalId()) : -1;
}

QModelIndex OutlineModel::indexOfHeading(int heading) const
{
    if (heading < 0 || heading >= m_headings.size())
        return {};
    return createIndex(m_row[heading], 0, quintptr(heading));
}

int OutlineModel::headingOfLine(int line) const
{
    const auto after = std::upper_bound(
        m_headings.begin(), m_headings.end(), line,
        [](int value, const OutlineHeading &heading) { return value < heading.line; });
    return int(after - m_headings.begin()) - 1;
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // The invisible root owns the last list of children.
    const int owner = parent.isValid() ? headingAt(parent) : int(m_headings.size());
    if (owner < 0 || row >= int(m_children[owner].size()))
        return {};
    return createIndex(row, 0, quintptr(m_children[owner][row]));
}

QModelIndex OutlineModel::parent(const QModelIndex &child) const
{
    const int heading = headingAt(child);
    // A top-level heading's parent is -1, which indexOfHeading() turns into the invalid index, the
    // root.
    return heading < 0 ? QModelIndex() : indexOfHeading(m_parent[heading]);
}

int OutlineModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const int owner = parent.isValid() ? headingAt(parent) : int(m_headings.size());
    return owner < 0 ? 0 : int(m_children[owner].size());
}

int OutlineModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant OutlineModel::data(const QModelIndex &index, int role) const
{
    const int heading = headingAt(index);
    if (heading < 0)
        return {};
    const OutlineHeading &h = m_headings[heading];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return h.title.isEmpty() ? tr("(untitled)") : h.title;
    case kLineRole:
        return h.line;
    case kLevelRole:
        return h.level;
    default:
        return {};
    }
}
