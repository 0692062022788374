#include "reports/TPrintFilterMemory.h"

#include "base/RegistryStore.h"

#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString KeyOf(const QString &operatorName)
{
    // The operator's name is part of a key path: its separators would open other keys.
    QString name = operatorName;
    name.replace(u'\\', u'_').replace(u'/', u'_');
    return TorvikRegistryKey() + u"\\Sestavy\\"_s + name;
}

} // namespace

void TPrintFilterMemory::Remember(const QString &operatorName, const QString &report,
                                  const TPrintSelection &selection)
{
    if (operatorName.trimmed().isEmpty() || report.isEmpty())
        return;
    // One value per report: "list:on:id,id|list:on:…" for every list.
    QStringList lists;
    for (int i = 0; i < FilterListCount; ++i) {
        const TFilterList list = TFilterList(i);
        QStringList ids;
        const QVector<TPrintSelection::TItem> &items = selection.Items(list);
        for (int index = 0; index < items.size(); ++index)
            if (selection.IsTicked(list, index))
                ids.append(QString::number(items.at(index).id));
        lists.append(u"%1:%2:%3"_s.arg(i).arg(selection.IsSwitchedOn(list) ? 1 : 0)
                         .arg(ids.join(u',')));
    }
    RegistryStore store;
    if (store.OpenKey(KeyOf(operatorName), true))
        store.WriteString(report, lists.join(u'|'));
}

bool TPrintFilterMemory::Recall(const QString &operatorName, const QString &report,
                                TPrintSelection &selection)
{
    if (operatorName.trimmed().isEmpty() || report.isEmpty())
        return false;
    RegistryStore store;
    if (!store.OpenKeyReadOnly(KeyOf(operatorName)) || !store.ValueExists(report))
        return false;
    const QStringList lists = store.ReadString(report).split(u'|', Qt::SkipEmptyParts);
    bool recalled = false;
    for (const QString &text : lists) {
        const QStringList parts = text.split(u':');
        bool ok = false;
        const int i = parts.value(0).toInt(&ok);
        if (!ok || i < 0 || i >= FilterListCount || parts.size() != 3)
            continue;
        const TFilterList list = TFilterList(i);
        QSet<qint64> ids;
        for (const QString &id : parts.at(2).split(u',', Qt::SkipEmptyParts))
            ids.insert(id.toLongLong());
        selection.SetSwitchedOn(list, parts.at(1) == u"1"_s);
        const QVector<TPrintSelection::TItem> &items = selection.Items(list);
        for (int index = 0; index < items.size(); ++index)
            selection.SetTicked(list, index, ids.contains(items.at(index).id));
        recalled = true;
    }
    return recalled;
}
