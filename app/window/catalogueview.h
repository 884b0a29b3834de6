#pragma once

#include "dev/devicearg.h"

#include <QList>
#include <QTreeWidget>

namespace IPCore { class BaseIPCore; }

namespace IPGen {

// The catalogue of the loaded IP cores as a tree by category: each category
// path ("Memory" / "Block RAM") is a branch, each core a row with its name,
// version and summary. Cores that do not support the chosen device are shown
// greyed out.
class CatalogueView : public QTreeWidget
{
    Q_OBJECT
public:
    enum Column { NameColumn, VersionColumn, SummaryColumn };

    explicit CatalogueView(QWidget* parent = nullptr);

    void setCores(const QList<IPCore::BaseIPCore*>& cores);
    void setDevice(const DEV::DeviceArg& device);

    IPCore::BaseIPCore* currentCore() const;
    // Selects the core's row; false when no loaded core has this identifier.
    bool selectCore(const QString& id);
    // The row of a core, or null.
    QTreeWidgetItem* itemForCore(const QString& id) const;

signals:
    void currentCoreChanged(IPCore::BaseIPCore* core);

private:
    QTreeWidgetItem* branch(const QStringList& path);
    IPCore::BaseIPCore* coreOf(const QTreeWidgetItem* item) const;
    void showSupport();

    QList<IPCore::BaseIPCore*> m_cores;
    DEV::DeviceArg m_device;
};

} // namespace IPGen
