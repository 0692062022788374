/*
 * Keeps a text-to-id cache of one code list table. Load fills the cache from the table, and Id
 * answers from it or inserts the missing text and remembers the new id. Id trusts the cache, so
 * without Load it would insert texts the table already holds. The named factories build the three
 * lists the imports use.
 */
#include "TImportCodeList.h"

#include "data/TFormat.h"

using namespace Qt::StringLiterals;

TImportCodeList::TImportCodeList(const QString &table, const QString &idColumn,
                                 const QString &textColumn)
    : m_table(table)
    , m_idColumn(idColumn)
    , m_textColumn(textColumn)
{}

bool TImportCodeList::Load(TImportRunner &runner)
{
    // Loaded anew at each run of an import: an entry added by a run that was rolled back is gone.
    m_ids.clear();
    TADOQueryX query(nullptr, u"Import"_s);
    if (!runner.Open(query,
                     u"SELECT %1, %2 FROM %3 ORDER BY %1"_s.arg(m_idColumn, m_textColumn, m_table)))
        return false;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString key = TextKey(query.Value(1).toString());
        // Rows come ordered by id, so when two items share a key the one with the lowest id is
        // kept.
        if (!m_ids.contains(key))
            m_ids.insert(key, query.Value(0).toLongLong());
    }
    return true;
}

qint64 TImportCodeList::Id(TImportRunner &runner, const QString &text)
{
    const QString key = TextKey(text);
    if (const auto found = m_ids.constFind(key); found != m_ids.constEnd())
        return *found;
    const qint64 id = runner.Insert(
        FormatSql(u"INSERT INTO %0:s (%1:s) VALUES (\"%2:s\")"_s,
                  {TSqlFragment{m_table}, TSqlFragment{m_textColumn}, text.trimmed()}));
    // A failed insert is not cached, so a later call for the same text tries the insert again.
    if (id > 0)
        m_ids.insert(key, id);
    return id;
}

TImportCodeList TImportCodeList::Skupiny()
{
    return {u"tskupiny"_s, u"Skupina_Id"_s, u"SkupinaTxt"_s};
}

TImportCodeList TImportCodeList::Tridy()
{
    return {u"ttridy"_s, u"Trida_Id"_s, u"TridaTxt"_s};
}

TImportCodeList TImportCodeList::Kategorie()
{
    return {u"tkategorie"_s, u"Kategorie_Id"_s, u"KategorieTxt"_s};
}
