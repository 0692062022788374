/*
 * Holds, per code list, the file's distinct texts, the ids the operator mapped them to, and how
 * rows choose their item. SetFileTexts starts a preview. LoadIds or MapByText then fill the ids,
 * and SavedIds writes them back as text pairs for the settings. Unmapped reports the loaded texts
 * still without an id, and Resolve gives each row its id by the mode. Ids are kept as strings in a
 * list that runs parallel to fileTexts and is padded with blanks.
 */
#include "TImportMapping.h"

#include <QHash>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const TImportMapping::TCodeItem *ItemOfText(const QList<TImportMapping::TCodeItem> &items,
                                            const QString &text)
{
    const QString wanted = text.trimmed();
    for (const TImportMapping::TCodeItem &item : items) {
        if (item.text.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

} // namespace

void TImportMapping::SetFileTexts(TCodeList list, const QStringList &texts, bool inFile)
{
    TMap &map = Map(list);
    map.fileTexts = texts;
    map.ids.clear();
    map.inFile = inFile;
    // Clearing the unknown texts means Unmapped reports nothing until the next LoadIds.
    map.mode = inFile ? ByChoice : UseSelected;
    m_unknown[int(list)].clear();
}

void TImportMapping::SetId(TCodeList list, int index, int id)
{
    TMap &map = Map(list);
    // A negative index is ignored; otherwise ids grows with blanks, so index 3 on an empty list
    // leaves three blanks before it.
    if (index < 0)
        return;
    while (map.ids.size() <= index)
        map.ids.append(QString());
    map.ids[index] = id > 0 ? QString::number(id) : QString();
}

int TImportMapping::IdAt(TCodeList list, int index) const
{
    const TMap &map = Map(list);
    return index >= 0 && index < map.ids.size() ? map.ids.at(index).trimmed().toInt() : 0;
}

QString TImportMapping::SavedIds(TCodeList list) const
{
    const TMap &map = Map(list);
    QStringList pairs;
    for (int i = 0; i < map.fileTexts.size(); ++i) {
        const int id = IdAt(list, i);
        // Only mapped texts are saved, so an unmapped text later loads as unknown.
        // Percent-encoding keeps a ',' or '=' inside a text from splitting the pairs.
        if (id > 0)
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(map.fileTexts.at(i).trimmed()))
                         + u'=' + QString::number(id));
    }
    return pairs.join(u',');
}

QStringList TImportMapping::LoadIds(TCodeList list, const QString &saved)
{
    QHash<QString, int> idOfText;
    for (const QString &pair : saved.split(u',', Qt::SkipEmptyParts)) {
        // The last '=' separates the text from the id. A pair with no '=', or with nothing before
        // it, is skipped.
        const qsizetype equals = pair.lastIndexOf(u'=');
        if (equals <= 0)
            continue;
        const int id = pair.mid(equals + 1).toInt();
        if (id > 0)
            idOfText.insert(QUrl::fromPercentEncoding(pair.left(equals).toLatin1()).toLower(), id);
    }
    TMap &map = Map(list);
    map.ids.clear();
    QStringList unknown;
    for (int i = 0; i < map.fileTexts.size(); ++i) {
        const QString text = map.fileTexts.at(i).trimmed();
        const int id = idOfText.value(text.toLower());
        SetId(list, i, id);
        // A blank text with no id is not counted as unknown.
        if (id == 0 && !text.isEmpty())
            unknown.append(map.fileTexts.at(i));
    }
    m_unknown[int(list)] = unknown;
    return unknown;
}

QStringList TImportMapping::Unmapped(TCodeList list) const
{
    const TMap &map = Map(list);
    if (map.mode != ByChoice || !map.inFile)
        return {};
    QStringList unmapped;
    for (const QString &text : m_unknown.at(int(list))) {
        // Looks the text up by its first position in fileTexts. A text no longer there gives index
        // -1 and id 0, so it stays listed.
        if (IdAt(list, int(map.fileTexts.indexOf(text))) == 0)
            unmapped.append(text);
    }
    return unmapped;
}

QStringList TImportMapping::MapByText(TCodeList list)
{
    TMap &map = Map(list);
    QStringList missing;
    map.ids.clear();
    for (int i = 0; i < map.fileTexts.size(); ++i) {
        const TCodeItem *item = ItemOfText(map.codeList, map.fileTexts.at(i));
        SetId(list, i, item ? item->id : 0);
        // In AddToList mode a text with no item is not reported as missing.
        if (!item && map.mode != AddToList)
            missing.append(map.fileTexts.at(i));
    }
    return missing;
}

TImportMapping::TResolved TImportMapping::Resolve(TCodeList list, const QString &text) const
{
    const TMap &map = Map(list);
    if (map.mode == UseSelected)
        return {map.selectedId, {}};
    if (!map.inFile)
        return {};
    // AddToList counts only for the lists CanAdd allows. For the others, this mode falls through
    // to the mapped ids by text position.
    if (map.mode == AddToList && CanAdd(list)) {
        if (const TCodeItem *item = ItemOfText(map.codeList, text))
            return {item->id, {}};
        // An empty text adds no nameless item.
        return text.trimmed().isEmpty() ? TResolved{} : TResolved{0, text.trimmed()};
    }
    // A text not found exactly, untrimmed, among fileTexts gives index -1 and so id 0.
    return {IdAt(list, int(map.fileTexts.indexOf(text))), {}};
}

QString TImportMapping::SettingsKey(TCodeList list)
{
    static const QStringList keys{u"ImpForKateg"_s, u"ImpForSkup"_s, u"ImpForTrid"_s,
                                  u"ImpForZpPl"_s, u"ImpForVydej"_s};
    return keys.at(int(list));
}
