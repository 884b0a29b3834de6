/*
 * Shows the IP cores as a tree of category branches and greys the rows of cores that do not
 * support the chosen device. setCores rebuilds the tree, and each core row stores a number that
 * leads back to its entry in m_cores; coreOf does that lookup for selection, search and colouring.
 * setCores and setDevice may come in either order, as both end in showSupport.
 */
#include "catalogueview.h"

#include "ipcore/baseipcore.h"

#include <QHeaderView>

namespace IPGen {

namespace {

// Rows of cores carry their position in the core list, plus one; branches 0.
const int kCoreRole = Qt::UserRole + 1;

} // namespace

CatalogueView::CatalogueView(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("catalogue"));
    setColumnCount(3);
    setHeaderLabels({tr("Name"), tr("Version"), tr("Summary")});
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    header()->setStretchLastSection(true);
    // The summary is cut to the room there is (its tool tip holds it whole):
    // a horizontal scroll bar would take a row of a small window.
    header()->setMinimumSectionSize(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    // A branch, or no current item, is passed on as a null core, so receivers must expect null.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { emit currentCoreChanged(coreOf(current)); });
}

// The view keeps the pointers and does not delete the cores, so they must stay alive while their
// rows are shown.
void CatalogueView::setCores(const QList<IPCore::BaseIPCore*>& cores)
{
    // The old rows go before the list is replaced, because their stored numbers are positions in
    // the old list.
    clear();
    m_cores = cores;
    for (int i = 0; i < m_cores.size(); ++i) {
        IPCore::BaseIPCore* core = m_cores.at(i);
        QStringList path = core->category();
        // Empty parts would make branches without a name: "Memory", "", "Block RAM" becomes two
        // levels. A core left with no part goes under "Other".
        path.removeAll(QString());
        if (path.isEmpty())
            path << tr("Other");
        auto* row = new QTreeWidgetItem(branch(path));
        row->setText(NameColumn, core->name());
        row->setText(VersionColumn, core->version());
        row->setText(SummaryColumn, core->summary());
        row->setToolTip(SummaryColumn, core->summary());
        // The first core stores 1. A branch has no such data and reads as 0, which coreOf turns
        // into position -1 and so into null.
        row->setData(NameColumn, kCoreRole, i + 1);
    }
    // Sorting moves the rows but not the stored numbers, so each row still finds its core in the
    // unsorted m_cores.
    sortItems(NameColumn, Qt::AscendingOrder);
    expandAll();
    // The summary column is left out, since as the last section it stretches over the remaining
    // width.
    for (int c = NameColumn; c < SummaryColumn; ++c)
        resizeColumnToContents(c);
    showSupport();
}

void CatalogueView::setDevice(const DEV::DeviceArg& device)
{
    m_device = device;
    showSupport();
}

// Walks down from the root one name at a time, reusing a branch that exists and creating one that
// does not. An item that is a core is passed over even if its text matches, so a core named like a
// category never gets children.
QTreeWidgetItem* CatalogueView::branch(const QStringList& path)
{
    QTreeWidgetItem* parent = invisibleRootItem();
    for (const QString& name : path) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < parent->childCount() && !next; ++i) {
            QTreeWidgetItem* child = parent->child(i);
            if (!coreOf(child) && child->text(NameColumn) == name)
                next = child;
        }
        if (!next) {
            next = new QTreeWidgetItem(parent);
            next->setText(NameColumn, name);
            // Enabled but not selectable: a branch can be opened and closed, yet not chosen like a
            // core.
            next->setFlags(Qt::ItemIsEnabled);
            QFont bold = next->font(NameColumn);
            bold.setBold(true);
            next->setFont(NameColumn, bold);
        }
        parent = next;
    }
    return parent;
}

IPCore::BaseIPCore* CatalogueView::coreOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    const int index = item->data(NameColumn, kCoreRole).toInt() - 1;
    // The range check covers branches, whose position is -1, as well as numbers beyond the list.
    return index >= 0 && index < m_cores.size() ? m_cores.at(index) : nullptr;
}

IPCore::BaseIPCore* CatalogueView::currentCore() const
{
    return coreOf(currentItem());
}

QTreeWidgetItem* CatalogueView::itemForCore(const QString& id) const
{
    // The iterator takes a non-const tree only; the loop changes nothing in it.
    for (QTreeWidgetItemIterator it(const_cast<CatalogueView*>(this)); *it; ++it)
        if (IPCore::BaseIPCore* core = coreOf(*it))
            if (core->id() == id)
                return *it;
    return nullptr;
}

bool CatalogueView::selectCore(const QString& id)
{
    QTreeWidgetItem* item = itemForCore(id);
    if (item)
        setCurrentItem(item);
    return item != nullptr;
}

void CatalogueView::showSupport()
{
    const QBrush normal = palette().brush(QPalette::Text);
    const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        IPCore::BaseIPCore* core = coreOf(*it);
        if (!core)
            continue;
        // Without a valid device nothing is greyed out. Rows that are supported again get the
        // normal brush back, so each call repaints from scratch.
        const bool supported = !m_device.isValid() || core->supportsDevice(m_device);
        for (int c = NameColumn; c <= SummaryColumn; ++c)
            (*it)->setForeground(c, supported ? normal : grey);
        (*it)->setToolTip(NameColumn,
                          supported ? QStringLiteral("%1 (%2)").arg(core->name(), core->id())
                                    : tr("%1 does not support %2").arg(core->name(), m_device.id()));
    }
}

} // namespace IPGen
