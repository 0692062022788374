/*
 * Imports boarders from a parsed delimited file in two phases. Plan only reads: it resolves
 * code-list texts through the mapping, matches each row to one period with the stored InsUpd
 * statement, lists field changes in UpdateOrder, and checks chip codes and variable symbols
 * against file and register. It marks rows Add, Update or LeftOut and keeps the first refusal that
 * blocks writing. WriteOnce takes a named lock and one transaction, repeats those checks with
 * locking reads, and compares each boarder's periods with what Plan saw. It then writes items, new
 * boarders, changes and opening payments, and commits.
 */
#include "TBoarderImport.h"

#include "TImportCodeList.h"
#include "TImportRunner.h"
#include "base/DecimalRounding.h"
#include "base/NamedTexts.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "ledger/TLedger.h"
#include "prices/TDotCeny.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Shown after the failure text when the named import lock is not obtained within the lock wait.
const QString kBusy
    = u"Jiné pracoviště právě importuje strávníky; spusťte import za chvíli znovu."_s;

using TRunner = TImportRunner;

QString ShortDate(const QDate &date)
{
    // An invalid date prints as empty text, so a missing period start shows nothing.
    return date.isValid() ? date.toString(u"d.M.yyyy"_s) : QString();
}

QString Sql(const QString &format, const TFmtArgs &args)
{
    return FormatSql(format, args);
}

// "'a', 'b', 'c'" for an IN list.
QString InList(const QStringList &texts)
{
    // Escaping each text keeps a quote inside it from ending the literal. For example {"A","B"}
    // gives 'A', 'B'.
    QStringList quoted;
    quoted.reserve(texts.size());
    for (const QString &text : texts)
        quoted.append(u'\'' + EscapeSqlText(text) + u'\'');
    return quoted.join(u", "_s);
}

// The periods of the boarders ("id:from:to" by id), read with a lock when `lock`.
bool ReadPeriods(TRunner &runner, const QStringList &boarders, bool lock,
                 QHash<qint64, QString> &periods)
{
    // Ids go 500 per IN list and are joined unquoted, so each item must be a plain number text. An
    // empty list runs no query and returns true with `periods` untouched.
    for (qsizetype first = 0; first < boarders.size(); first += 500) {
        TADOQueryX query(nullptr, u"ImportPlatnosti"_s);
        // The lock variant appends FOR UPDATE, which holds the periods until the transaction ends.
        // The stravnici_id order makes each boarder's text the same on every read while nothing
        // changed, so Plan and WriteOnce can compare the texts whole.
        if (!runner.Open(query, u"select stravnik_id, stravnici_id, platnostod, platnostdo from "
                                "tstravnici where stravnik_id in (%1) order by stravnik_id, "
                                "stravnici_id%2"_s.arg(boarders.mid(first, 500).join(u','),
                                                       lock ? u" for update"_s : QString())))
            return false;
        for (query.First(); !query.Eof(); query.Next()) {
            // operator[] creates an empty text for a boarder's first period, so ';' goes only
            // between periods, giving "id:from:to;id:from:to".
            QString &text = periods[query.AsInt64(u"stravnik_id"_s)];
            if (!text.isEmpty())
                text += u';';
            text += u"%1:%2:%3"_s.arg(query.AsInt64(u"stravnici_id"_s))
                        .arg(query.AsDate(u"platnostod"_s).toString(Qt::ISODate),
                             query.AsDate(u"platnostdo"_s).toString(Qt::ISODate));
        }
    }
    return true;
}

QList<QStringList> Packets(const QStringList &items)
{
    // Plain slices of TImportRunner::PacketRows items. The last slice may be shorter, and an empty
    // list gives no packets.
    QList<QStringList> packets;
    for (qsizetype i = 0; i < items.size(); i += TImportRunner::PacketRows)
        packets.append(items.mid(i, TImportRunner::PacketRows));
    return packets;
}

// The driver loses the rows an INSERT … RETURNING returns (or the statement) once the statement
// passes 32 KB: such inserts go in packets well under it.
constexpr qsizetype kReturningBytes = 24 * 1024;

QList<QStringList> ReturningPackets(const QString &head, const QStringList &tuples)
{
    QList<QStringList> packets;
    QStringList packet;
    // The byte count starts at the head's UTF-8 size. Each tuple adds its own size plus 2 for the
    // ",\n" joiner.
    qsizetype bytes = head.toUtf8().size();
    for (const QString &tuple : tuples) {
        const qsizetype size = tuple.toUtf8().size() + 2;
        // A packet closes before a tuple that would pass kReturningBytes, or once it holds
        // PacketRows tuples. A packet is never closed empty, so a tuple larger than the limit
        // still forms a packet of its own.
        if (!packet.isEmpty()
            && (bytes + size > kReturningBytes || packet.size() >= TImportRunner::PacketRows)) {
            packets.append(packet);
            packet.clear();
            bytes = head.toUtf8().size();
        }
        packet.append(tuple);
        bytes += size;
    }
    if (!packet.isEmpty())
        packets.append(packet);
    return packets;
}

// The condition of a period valid on the day of argument 0; the zero date and NULL are open.
QString ValidOn(const QString &alias)
{
    // Every '%0:s' takes argument 0, so the day is compared at both ends and the end day itself
    // still counts as valid. For example, alias "ts." gives "ts.platnostod <= '%0:s' and
    // (ts.platnostdo is null or ts.platnostdo = '0000-00-00' or ts.platnostdo >= '%0:s')".
    return alias + u"platnostod <= '%0:s' and ("_s + alias + u"platnostdo is null or "_s + alias
           + u"platnostdo = '0000-00-00' or "_s + alias + u"platnostdo >= '%0:s')"_s;
}

QString SqlAmount(double value)
{
    // QString::number ignores the locale, so the amount always has a '.' and two decimals, e.g.
    // 12.5 gives "12.50".
    return QString::number(value, 'f', 2);
}

struct TListTable
{
    QString table;
    QString id;
    QString text;
};

const TListTable &ListTable(TCodeList list)
{
    // Entries follow the TCodeList order because they are indexed by int(list); at() throws for a
    // value beyond the five.
    static const std::array<TListTable, kCodeListCount> tables{
        TListTable{u"tkategorie"_s, u"kategorie_id"_s, u"kategorietxt"_s},
        TListTable{u"tskupiny"_s, u"skupina_id"_s, u"skupinatxt"_s},
        TListTable{u"ttridy"_s, u"trida_id"_s, u"tridatxt"_s},
        TListTable{u"tzpusobplatby"_s, u"zpusobplatby_id"_s, u"zpusobplatbytxt"_s},
        TListTable{u"tvydejny"_s, u"vydejna_id"_s, u"vydejnatxt"_s}};
    return tables.at(int(list));
}

QString ListName(TCodeList list)
{
    // Same order as the tables in ListTable.
    static const QStringList names{u"Kategorie"_s, u"Skupina"_s, u"Třída"_s, u"Způsob platby"_s,
                                   u"Výdejna"_s};
    return names.at(int(list));
}

QString CodeKey(const QString &code)
{
    // Codes compare without surrounding blanks and case, so "ab " and "AB" count as one code.
    return code.trimmed().toUpper();
}

// The period column an update step writes, empty for the steps that are not plain texts.
QString TextColumn(int update)
{
    // Steps that are ids, chips, names or the balance give empty text; their columns are chosen
    // elsewhere.
    switch (update) {
    case TBoarderImport::UVarSymbol:
        return u"stravnikvarsymbol"_s;
    case TBoarderImport::UEvCislo:
        return u"evcis"_s;
    case TBoarderImport::UUlice:
        return u"stravnikulicecislo"_s;
    case TBoarderImport::UPsc:
        return u"stravnikpsc"_s;
    case TBoarderImport::UMesto:
        return u"stravnikmesto"_s;
    case TBoarderImport::UTelefon:
        return u"stravnikgsm"_s;
    case TBoarderImport::UCisloUctu:
        return u"stravnikcislouctu"_s;
    case TBoarderImport::UPredcisli:
        return u"stravnikpredcisli"_s;
    case TBoarderImport::USpecSymbol:
        return u"stravnikspecsymbol"_s;
    default:
        return {};
    }
}

QString IdColumn(int update)
{
    // The period's columns of the four code lists a period holds. Any other step gives empty text.
    switch (update) {
    case TBoarderImport::UKategorie:
        return u"kategorie_id"_s;
    case TBoarderImport::USkupina:
        return u"skupina_id"_s;
    case TBoarderImport::UTrida:
        return u"trida_id"_s;
    case TBoarderImport::UZpusobPlatby:
        return u"zpusobplatbymenu_id"_s;
    default:
        return {};
    }
}

int ListOfUpdate(int update)
{
    // Also called with join indexes, which share the first ten positions with the update steps. -1
    // marks a step that is not a code list.
    switch (update) {
    case TBoarderImport::UKategorie:
        return int(TCodeList::Kategorie);
    case TBoarderImport::USkupina:
        return int(TCodeList::Skupina);
    case TBoarderImport::UTrida:
        return int(TCodeList::Trida);
    case TBoarderImport::UZpusobPlatby:
        return int(TCodeList::ZpusobPlatby);
    default:
        return -1;
    }
}

// The update step of a code list of the period (category, group, class, payment method).
int UpdateOfList(int list)
{
    // `list` must be below Vydejna; at() throws for 4 or more.
    static const std::array<int, 4> updates{TBoarderImport::UKategorie, TBoarderImport::USkupina,
                                            TBoarderImport::UTrida, TBoarderImport::UZpusobPlatby};
    return updates.at(list);
}

// The steps of an update row in the order they are applied.
const QList<int> &UpdateOrder()
{
    using B = TBoarderImport;
    // The chip code comes before the chip number. In Plan, a boarder without a chip can then keep
    // a number change only when a code change was already listed. In WriteOnce, the chip created
    // for the code is the one that receives the number.
    static const QList<int> order{
        B::UKodCipu, B::UCisloCipu, B::UJmeno,        B::UPrijmeni,  B::UKategorie, B::USkupina,
        B::UTrida,   B::UVarSymbol, B::UZpusobPlatby, B::UEvCislo,   B::UUlice,     B::UPsc,
        B::UMesto,   B::UTelefon,   B::UCisloUctu,    B::UPredcisli, B::USpecSymbol};
    return order;
}

QString Person(const TImportRow &row)
{
    return TImportKeyCheck::PersonName(row.Value(TImportField::Prijmeni),
                                       row.Value(TImportField::Jmeno));
}

} // namespace

QString TBoarderImport::JoinName(int join)
{
    // Indexed by join step; value() gives empty text outside the ten names.
    static const QStringList names{u"Jméno"_s,      u"Příjmení"_s, u"Variabilní symbol"_s,
                                   u"Číslo čipu"_s, u"Kód čipu"_s, u"Kategorie"_s,
                                   u"Skupina"_s,    u"Třída"_s,    u"Způsob platby"_s,
                                   u"Ev. číslo"_s};
    return names.value(join);
}

QString TBoarderImport::UpdateName(int update)
{
    // Indexed by update step; the first ten names are the same as in JoinName.
    static const QStringList names{u"Jméno"_s,      u"Příjmení"_s,  u"Variabilní symbol"_s,
                                   u"Číslo čipu"_s, u"Kód čipu"_s,  u"Kategorie"_s,
                                   u"Skupina"_s,    u"Třída"_s,     u"Způsob platby"_s,
                                   u"Ev. číslo"_s,  u"Zůstatek"_s,  u"Ulice"_s,
                                   u"PSČ"_s,        u"Město"_s,     u"Telefon"_s,
                                   u"Číslo účtu"_s, u"Předčíslí"_s, u"Specifický symbol"_s};
    return names.value(update);
}

TImportField TBoarderImport::SourceOfUpdate(int update)
{
    using F = TImportField;
    // Indexed by update step; at() throws for an index of kUpdateCount or more.
    static const std::array<TImportField, kUpdateCount> sources{
        F::Jmeno,   F::Prijmeni, F::VarSymbol,    F::CisloCipu, F::KodCipu,   F::Kategorie,
        F::Skupina, F::Trida,    F::ZpusobPlatby, F::EvCislo,   F::Zustatek,  F::Ulice,
        F::Psc,     F::Mesto,    F::Telefon,      F::CisloUctu, F::Predcisli, F::SpecSymbol};
    return sources.at(update);
}

TImportField TBoarderImport::SourceOfJoin(int join)
{
    return SourceOfUpdate(join); // the first ten fields of both lists are the same
}

TBoarderImport::TBoarderImport(const QString &mainSetFile)
    : m_mainSetFile(mainSetFile)
{}

bool TBoarderImport::LoadCodeLists(TImportMapping &mapping)
{
    // Fills each list's items in text order. It stops at the first list whose query does not open,
    // leaving later lists as they were.
    for (int list = 0; list < kCodeListCount; ++list) {
        const TListTable &table = ListTable(TCodeList(list));
        // A plain read: a failure takes the query component's error box.
        TADOQueryX query(nullptr, u"Ciselnik"_s);
        if (!query.OpenText(u"select * from %1 order by %2"_s.arg(table.table, table.text)))
            return false;
        QList<TImportMapping::TCodeItem> items;
        for (query.First(); !query.Eof(); query.Next())
            items.append({int(query.AsInteger(table.id)), query.AsString(table.text)});
        mapping.Map(TCodeList(list)).codeList = items;
    }
    return true;
}

int TBoarderImport::TPlan::Count(TRow::TAction action) const
{
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [action](const TRow &row) { return row.action == action; }));
}

QStringList TBoarderImport::TPlan::Preview() const
{
    // Each category gathers its own lines. They are printed below in a fixed order, each under a
    // title with its count, and an empty category is left out.
    QStringList added, updated, splits, chips, payments, leftOut, badKeys, items;
    for (const TRow &row : rows) {
        const QString person = Person(row.row);
        const QString code = row.row.Value(TImportField::KodCipu);
        switch (row.action) {
        case TRow::Add:
            added.append(u"řádek %1: %2, VS %3"_s.arg(row.row.line)
                             .arg(person, row.row.Value(TImportField::VarSymbol)));
            if (!code.isEmpty())
                chips.append(u"%1: nový čip %2"_s.arg(person, code));
            break;
        case TRow::Update: {
            QStringList changes;
            for (const TChange &change : row.changes) {
                changes.append(u"%1: %2 → %3"_s.arg(UpdateName(change.update), change.oldValue,
                                                    change.newValue));
                // A chip code change is listed both among the boarder's changes and in the chip
                // section.
                if (change.update == UKodCipu)
                    chips.append(
                        u"%1: čip %2 → %3"_s.arg(person, change.oldValue, change.newValue));
            }
            updated.append(
                u"řádek %1: %2 (ID %3)%4"_s.arg(row.row.line)
                    .arg(person)
                    .arg(row.boarderId)
                    .arg(changes.isEmpty() ? u", beze změny"_s : u": "_s + changes.join(u"; "_s)));
            // The old period is shown ending one day before settings.from and the new one starting
            // on it.
            if (row.split)
                splits.append(u"%1: platnost od %2 končí %3, nová od %4"_s.arg(
                    person, ShortDate(row.periodFrom), ShortDate(settings.from.addDays(-1)),
                    ShortDate(settings.from)));
            break;
        }
        case TRow::LeftOut:
            (row.badKey ? badKeys : leftOut)
                .append(u"řádek %1: %2 – %3"_s.arg(row.row.line).arg(person, row.reason));
            break;
        }
        // Only rows that Plan left with a payment are listed; Plan clears the flag for left-out
        // rows.
        if (row.payment)
            payments.append(u"%1: %2 Kč ke dni %3"_s.arg(person, HellersText(ToHellers(*row.row.balance), u','),
                                                         ShortDate(settings.from)));
    }
    for (int list = 0; list < kCodeListCount; ++list) {
        for (const QString &text : addTexts.at(list))
            items.append(u"%1: %2"_s.arg(ListName(TCodeList(list)), text));
    }
    QStringList lines;
    auto section = [&lines](const QString &title, const QStringList &entries) {
        if (entries.isEmpty())
            return;
        lines.append(u"%1 (%2):"_s.arg(title).arg(entries.size()));
        for (const QString &entry : entries)
            lines.append(u"  "_s + entry);
    };
    // The refusal comes first, so the reason nothing will be written is at the top.
    if (!refusal.isEmpty())
        lines.append(refusal);
    section(u"Strávníci s chybným spojovacím polem"_s, badKeys);
    section(u"Přidaní strávníci"_s, added);
    section(u"Změnění strávníci"_s, updated);
    section(u"Rozdělené platnosti"_s, splits);
    section(u"Přidané a změněné čipy"_s, chips);
    section(u"Počáteční platby"_s, payments);
    section(u"Položky přidané do číselníků"_s, items);
    section(u"Vynechané řádky"_s, leftOut);
    section(u"Upozornění"_s, notes);
    if (lines.isEmpty())
        lines.append(u"Soubor neobsahuje žádné řádky k importu."_s);
    return lines;
}

QList<TBoarderImport::TPreviewLine> TBoarderImport::TPlan::Lines() const
{
    // The category, group and class: the first three code lists.
    constexpr int kShown = 3;
    // A positive id shows its item text, or the bare number when the list does not know it. Zero
    // or less shows the "none" text.
    auto item = [this](int list, qint64 id) {
        return id > 0 ? itemTexts.at(list).value(id, QString::number(id)) : u"(žádná)"_s;
    };
    QList<TPreviewLine> lines;
    lines.reserve(rows.size());
    for (const TRow &row : rows) {
        TPreviewLine line;
        line.line = row.row.line;
        line.person = Person(row.row);
        std::array<QString, kShown> lists;
        switch (row.action) {
        case TRow::Add:
            line.action = u"přidat"_s;
            // An added row shows the ids the file resolved to. An updated row shows the period's
            // current ids, overwritten below for the lists it changes.
            for (int list = 0; list < kShown; ++list)
                lists[list] = item(list, row.ids.at(list).id);
            break;
        case TRow::Update: {
            line.action = u"změnit"_s;
            for (int list = 0; list < kShown; ++list)
                lists[list] = item(list, row.periodIds.at(list));
            QStringList changed;
            for (const TChange &change : row.changes) {
                changed.append(UpdateName(change.update));
                // Only changes of the first three lists are shown here; the payment method, list
                // 3, is not a column of this line.
                if (change.list >= 0 && change.list < kShown)
                    lists[change.list]
                        = u"%1 (dosud %2)"_s.arg(item(change.list, change.newId),
                                                 item(change.list, row.periodIds.at(change.list)));
            }
            line.note = changed.isEmpty() ? u"beze změny"_s : changed.join(u", "_s);
            if (row.split)
                line.note += u"; nová platnost od %1"_s.arg(ShortDate(settings.from));
            break;
        }
        case TRow::LeftOut:
            line.action = u"vynechat"_s;
            line.note = row.reason;
            break;
        }
        line.kategorie = lists[0];
        line.skupina = lists[1];
        line.trida = lists[2];
        lines.append(line);
    }
    return lines;
}

TBoarderImport::TPlan TBoarderImport::Plan(const TDelimitedImport::TResult &parsed,
                                           const TImportMapping &mapping,
                                           const TSettings &settings) const
{
    TPlan plan;
    plan.settings = settings;
    TRunner runner;
    auto inFile = [&parsed](TImportField field) { return parsed.gridFields.contains(field); };
    // Parse refusals block writing, but planning goes on, so the preview still shows every row.
    if (!parsed.refusals.isEmpty()) {
        plan.refusal = u"Soubor obsahuje chybné řádky, nic nebude zapsáno."_s;
        for (const TImportRefusal &refusal : parsed.refusals)
            plan.notes.append(refusal.Message());
    }
    // Only the first refusal is kept: each later check sets it only while it is still empty.
    if (!settings.from.isValid() && plan.refusal.isEmpty())
        plan.refusal = u"Zadejte datum \"Platnost od\"."_s;
    // Matching by join fields happens only outside incremental mode and only with at least one
    // join field ticked.
    const bool joining
        = !settings.incremental
          && std::any_of(settings.join.cbegin(), settings.join.cend(), [](bool on) { return on; });
    if (!settings.incremental && !joining)
        plan.notes.append(u"Není zaškrtnuto žádné spojovací pole: žádný řádek se nezapíše."_s);
    // A text a saved mapping did not know would go in as no item at all.
    QStringList unmapped;
    // Unmapped texts are quoted and grouped per list. For example, two unknown categories give one
    // line: the list name, then both quoted texts.
    for (int list = 0; list < kCodeListCount; ++list) {
        QStringList texts = mapping.Unmapped(TCodeList(list));
        if (texts.isEmpty())
            continue;
        for (QString &text : texts)
            text = u'"' + text + u'"';
        unmapped.append(u"%1: %2"_s.arg(ListName(TCodeList(list)), texts.join(u", "_s)));
    }
    if (!unmapped.isEmpty() && plan.refusal.isEmpty())
        plan.refusal = u"Uložené přiřazení nezná tyto texty souboru; přiřaďte je položkám "
                       "číselníku, nic nebude zapsáno.\n"_s
                       + unmapped.join(u'\n');
    // Item texts by id for each list, used by the preview and by join keys.
    for (int list = 0; list < kCodeListCount; ++list) {
        for (const TImportMapping::TCodeItem &item : mapping.Map(TCodeList(list)).codeList)
            plan.itemTexts[list].insert(item.id, item.text);
    }

    // Update mode: each row's join fields as its key; code-list fields by the item they map to.
    TImportKeyCheck keys(u"spojovací pole"_s);
    if (joining) {
        for (const TImportRow &source : parsed.rows) {
            QList<TImportKeyCheck::TField> fields;
            for (int join = 0; join < kJoinCount; ++join) {
                if (!settings.join[join])
                    continue;
                // A code-list join field counts by the item its text resolves to. Two texts mapped
                // to one item therefore give the same key, and an unknown text keys by the text to
                // be added.
                const int list = ListOfUpdate(join);
                if (list < 0) {
                    fields.append({JoinName(join), source.Value(SourceOfJoin(join))});
                    continue;
                }
                const TImportMapping::TResolved id = mapping.Resolve(
                    TCodeList(list), source.Value(TDelimitedImport::FieldOf(TCodeList(list))));
                const QString item
                    = id.id > 0 ? plan.itemTexts.at(list).value(id.id, QString::number(id.id))
                                : id.addText;
                fields.append({JoinName(join), item});
            }
            keys.Add(source.line, Person(source), fields);
        }
        plan.keyRefusals = keys.Refusals();
        if (!keys.Passed() && !settings.skipBadKeys && plan.refusal.isEmpty())
            plan.refusal = keys.RefusedText(u"nic nebude zapsáno"_s);
    }

    // Read from the named texts of the program, or from m_mainSetFile when one was given.
    const QString insUpd = m_mainSetFile.isEmpty()
                               ? ReadNamedText(u"SQLCommand"_s, u"InsUpd"_s)
                               : ReadNamedText(m_mainSetFile, u"SQLCommand"_s, u"InsUpd"_s);
    if (!settings.incremental && insUpd.isEmpty() && plan.refusal.isEmpty())
        plan.refusal = u"V souboru MainSet.dat chybí příkaz InsUpd."_s;

    // Lets a second file row that matches an already matched period be left out instead of
    // changing it twice.
    QHash<qint64, int> matchedPeriods; // period → line of the row that matched it
    for (const TImportRow &source : parsed.rows) {
        TRow row;
        row.row = source;
        // Every row resolves its code-list texts, including rows left out later, so the preview
        // can still show them.
        for (int list = 0; list < kCodeListCount; ++list) {
            const TImportField field = TDelimitedImport::FieldOf(TCodeList(list));
            row.ids[list] = mapping.Resolve(TCodeList(list), source.Value(field));
        }
        // Never matched, so never merged with anybody; nothing of it is added to a code list.
        if (keys.IsBad(source.line)) {
            row.action = TRow::LeftOut;
            row.badKey = true;
            row.reason = keys.Reason(source.line);
            plan.rows.append(row);
            continue;
        }
        // A new item text is kept once per list, compared by TextKey; the first spelling met is
        // the one added.
        for (int list = 0; list < kCodeListCount; ++list) {
            const QString &text = row.ids[list].addText;
            if (!text.isEmpty()
                && !std::any_of(plan.addTexts[list].cbegin(), plan.addTexts[list].cend(),
                                [&text](const QString &t) { return TImportCodeList::TextKey(t) == TImportCodeList::TextKey(text); }))
                plan.addTexts[list].append(text);
        }
        if (source.birthDateUnreadable)
            plan.notes.append(
                u"Řádek %1: datum narození \"%2\" nelze přečíst, zapíše se 1.1.1900."_s
                    .arg(source.line)
                    .arg(source.Value(TImportField::DatumNarozeni)));
        if (!settings.incremental) {
            QStringList parts;
            // Indexed by join step. The aliases tss, ts and tc are the ones the InsUpd statement
            // has to define.
            static const QStringList columns{u"tss.stravnikjmeno"_s,
                                             u"tss.stravnikprijmeni"_s,
                                             u"ts.stravnikvarsymbol"_s,
                                             u"tc.cipporadcislo"_s,
                                             u"tc.cipkod"_s,
                                             u"ts.kategorie_id"_s,
                                             u"ts.skupina_id"_s,
                                             u"ts.trida_id"_s,
                                             u"ts.zpusobplatbymenu_id"_s,
                                             u"ts.evcis"_s};
            for (int join = 0; join < kJoinCount; ++join) {
                if (!settings.join[join])
                    continue;
                const int list = ListOfUpdate(join);
                // Code-list joins compare ids unquoted, e.g. " and ts.kategorie_id = 4"; other
                // joins compare the file text quoted.
                if (list >= 0)
                    parts.append(Sql(u" and %0:s = %1:d"_s,
                                     {TSqlFragment{columns.at(join)}, row.ids[list].id}));
                else
                    parts.append(
                        Sql(u" and %0:s = \"%1:s\""_s,
                            {TSqlFragment{columns.at(join)}, source.Value(SourceOfJoin(join))}));
            }
            // Outside joining mode with no join ticked, every row ends here with a reason.
            if (parts.isEmpty()) {
                row.action = TRow::LeftOut;
                row.reason = u"není zvoleno spojovací pole"_s;
                plan.rows.append(row);
                continue;
            }
            TADOQueryX match(nullptr, u"InsUpd"_s);
            // InsUpd takes the day as argument 0 and the joined conditions as argument 1. If it is
            // missing or fails, planning stops at this row, and the rows after it are not added to
            // the plan.
            if (insUpd.isEmpty()
                || !runner.Open(
                    match, Sql(insUpd, {settings.from, TSqlFragment{parts.join(QString())}}))) {
                if (plan.refusal.isEmpty())
                    plan.refusal = u"Vyhledání strávníků se nezdařilo: %1"_s.arg(runner.Error());
                break;
            }
            // No match adds the boarder only when addUnmatched is set. More than one match cannot
            // name a boarder.
            if (match.RecordCount() == 0) {
                row.action = settings.addUnmatched ? TRow::Add : TRow::LeftOut;
                row.reason = u"strávník nenalezen"_s;
            } else if (match.RecordCount() > 1) {
                row.action = TRow::LeftOut;
                row.reason
                    = u"odpovídá %1 platnostem, nelze určit strávníka"_s.arg(match.RecordCount());
            } else if (matchedPeriods.contains(match.AsInt64(u"stravnici_id"_s))) {
                row.action = TRow::LeftOut;
                row.reason = u"strávníka už mění řádek %1"_s.arg(
                    matchedPeriods.value(match.AsInt64(u"stravnici_id"_s)));
            } else {
                row.action = TRow::Update;
                row.periodId = match.AsInt64(u"stravnici_id"_s);
                row.boarderId = match.AsInt64(u"stravnik_id"_s);
                row.chipId = match.AsInt64(u"cip_id"_s);
                row.periodFrom = match.AsDate(u"platnostod"_s);
                // Only the lists below Vydejna are period columns; their current ids are kept for
                // the preview.
                for (int list = 0; list < int(TCodeList::Vydejna); ++list)
                    row.periodIds[list] = match.AsInt64(IdColumn(UpdateOfList(list)));
                matchedPeriods.insert(row.periodId, source.line);
                bool splitting = false;
                for (const int update : UpdateOrder()) {
                    const TImportField field = SourceOfUpdate(update);
                    // A step counts only when it is ticked and its field is a column of the file.
                    if (!settings.update[update] || !inFile(field))
                        continue;
                    const QString value = source.Value(field);
                    TChange change{update, {}, value};
                    const int list = ListOfUpdate(update);
                    if (list >= 0) {
                        const TImportMapping::TResolved &id = row.ids[list];
                        const qint64 old = match.AsInt64(IdColumn(update));
                        // A text that resolves to no item and no new text changes nothing and is
                        // noted.
                        if (id.id == 0 && id.addText.isEmpty()) {
                            plan.notes.append(u"Řádek %1: %2 \"%3\" nemá položku v číselníku, "
                                              "zůstává beze změny."_s.arg(source.line)
                                                  .arg(UpdateName(update), value));
                            continue;
                        }
                        // The same existing item as now is no change; a text still to be added
                        // always is one.
                        if (id.addText.isEmpty() && id.id == old)
                            continue;
                        // The preview names the items; the write takes the ids.
                        auto itemText = [&mapping, list](qint64 itemId) {
                            for (const TImportMapping::TCodeItem &item :
                                 mapping.Map(TCodeList(list)).codeList) {
                                if (item.id == itemId)
                                    return u"%1 (%2)"_s.arg(item.text).arg(itemId);
                            }
                            return QString::number(itemId);
                        };
                        change.oldValue = itemText(old);
                        change.newValue = id.addText.isEmpty() ? itemText(id.id)
                                                               : id.addText + u" (nová položka)"_s;
                        change.newId = id.id;
                        change.list = list;
                        // A category change always asks for a new period; a group or class change
                        // does so only when its setting is on.
                        if (update == UKategorie) {
                            splitting = true;
                            row.categoryChanged = true;
                        }
                        if ((update == USkupina && settings.periodOnGroup)
                            || (update == UTrida && settings.periodOnClass))
                            splitting = true;
                    } else if (update == UKodCipu || update == UCisloCipu || update == UJmeno
                               || update == UPrijmeni) {
                        // Indexed by update step 0 to 4. Entry 2 is the variable symbol, which
                        // never reaches this branch.
                        static const QStringList columnsOf{u"stravnikjmeno"_s,
                                                           u"stravnikprijmeni"_s, QString(),
                                                           u"cipporadcislo"_s, u"cipkod"_s};
                        change.oldValue = match.AsString(columnsOf.at(update));
                        // Names and chip fields compare without case, so a change of case alone is
                        // not written.
                        if (change.oldValue.toLower() == value.toLower())
                            continue;
                        // An empty code would leave a chip no reader can match.
                        if (update == UKodCipu && value.isEmpty())
                            continue;
                        // The number belongs to a chip; without one (and no new code) it waits.
                        if (update == UCisloCipu && row.chipId == 0
                            && !std::any_of(row.changes.cbegin(), row.changes.cend(),
                                            [](const TChange &c) { return c.update == UKodCipu; }))
                            continue;
                    } else {
                        // Plain text columns compare exactly, so a change of case or of blanks is
                        // a change.
                        change.oldValue = match.AsString(TextColumn(update));
                        if (change.oldValue == value)
                            continue;
                    }
                    row.changes.append(change);
                }
                // A split happens only when the matched period began before settings.from. A
                // period starting on or after that day is changed in place.
                row.split = splitting && row.periodFrom < settings.from;
            }
        }
        // The opening payment: the boarder's balance when it is not zero.
        row.payment = settings.update[UZustatek] || settings.incremental || row.action == TRow::Add;
        row.payment = row.payment && row.action != TRow::LeftOut && source.balance
                      && *source.balance != 0.0;
        plan.rows.append(row);
    }

    // Chip codes: one code on two boarders breaks the reader and the terminals.
    QHash<QString, int> codesInFile;
    // The chip code a row would write: the file's code for an added row, the new value of a code
    // change for an updated one, else empty.
    auto newCode = [](const TRow &row) -> QString {
        if (row.action == TRow::Add)
            return row.row.Value(TImportField::KodCipu);
        for (const TChange &change : row.changes) {
            if (change.update == UKodCipu)
                return change.newValue;
        }
        return {};
    };
    QStringList codes;
    // codesInFile counts each code over rows that are not left out, and `codes` takes each code
    // once, at its first count.
    for (const TRow &row : std::as_const(plan.rows)) {
        const QString code = CodeKey(newCode(row));
        if (row.action != TRow::LeftOut && !code.isEmpty() && codesInFile[code]++ == 0)
            codes.append(code);
    }
    QSet<QString> codesInRegister;
    // A failed lookup ends the loop; the refusal is set from runner.Failed() further down.
    for (const QStringList &packet : Packets(codes)) {
        TADOQueryX query(nullptr, u"ImportCipy"_s);
        if (!runner.Open(query,
                         u"select cipkod from tcipy where cipkod in (%1)"_s.arg(InList(packet))))
            break;
        for (query.First(); !query.Eof(); query.Next())
            codesInRegister.insert(CodeKey(query.AsString(u"cipkod"_s)));
    }
    // Symbols: another boarder's period valid on the day, or twice in the file.
    auto newSymbol = [](const TRow &row) -> QString {
        if (row.action == TRow::Add)
            return row.row.Value(TImportField::VarSymbol);
        for (const TChange &change : row.changes) {
            if (change.update == UVarSymbol)
                return change.newValue;
        }
        return {};
    };
    QHash<QString, int> symbolsInFile;
    QStringList symbols;
    for (const TRow &row : std::as_const(plan.rows)) {
        const QString symbol = newSymbol(row).trimmed();
        if (row.action != TRow::LeftOut && !symbol.isEmpty() && symbolsInFile[symbol]++ == 0)
            symbols.append(symbol);
    }
    // One symbol can be valid for several boarders on the day, so every holder is kept.
    QMultiHash<QString, qint64> symbolsInRegister; // symbol → boarder
    for (const QStringList &packet : Packets(symbols)) {
        TADOQueryX query(nullptr, u"ImportVS"_s);
        if (!runner.Open(query, Sql(u"select stravnikvarsymbol, stravnik_id from tstravnici ts "
                                    "where stravnikvarsymbol in (%1:s) and "_s
                                        + ValidOn(u"ts."_s),
                                    {settings.from, TSqlFragment{InList(packet)}})))
            break;
        for (query.First(); !query.Eof(); query.Next())
            symbolsInRegister.insert(query.AsString(u"stravnikvarsymbol"_s).trimmed(),
                                     query.AsInt64(u"stravnik_id"_s));
    }
    if (runner.Failed() && plan.refusal.isEmpty())
        plan.refusal = u"Kontrola duplicit se nezdařila: %1"_s.arg(runner.Error());
    for (TRow &row : plan.rows) {
        if (row.action == TRow::LeftOut)
            continue;
        const QString code = CodeKey(newCode(row));
        // A code written twice in the file leaves out every row carrying it. A code already on a
        // chip in the register leaves out the row.
        if (!code.isEmpty() && codesInFile.value(code) > 1) {
            row.action = TRow::LeftOut;
            row.reason = u"kód čipu %1 je v souboru vícekrát"_s.arg(code);
        } else if (codesInRegister.contains(code)) {
            row.action = TRow::LeftOut;
            row.reason = u"kód čipu %1 už má jiný čip v databázi"_s.arg(code);
        }
        const QString symbol = newSymbol(row).trimmed();
        if (row.action == TRow::LeftOut || symbol.isEmpty())
            continue;
        const QList<qint64> holders = symbolsInRegister.values(symbol);
        // For an updated row, the boarder's own periods holding the symbol do not count as another
        // holder.
        const bool elsewhere = std::any_of(holders.cbegin(), holders.cend(),
                                           [&row](qint64 id) { return id != row.boarderId; });
        if (elsewhere || symbolsInFile.value(symbol) > 1) {
            row.duplicateVs = true;
            const QString why = elsewhere
                                    ? u"variabilní symbol %1 má jiný strávník"_s.arg(symbol)
                                    : u"variabilní symbol %1 je v souboru vícekrát"_s.arg(symbol);
            // With duplicates allowed, the symbol is noted and put in knownDuplicateVs so
            // WriteOnce leaves it out of its locking check; otherwise the row is left out.
            if (settings.allowDuplicateVs) {
                plan.knownDuplicateVs.insert(symbol);
                plan.notes.append(u"Řádek %1: %2."_s.arg(row.row.line).arg(why));
            } else {
                row.action = TRow::LeftOut;
                row.reason = why;
            }
        }
        if (row.action == TRow::LeftOut)
            row.payment = false;
    }
    for (TRow &row : plan.rows) {
        if (row.action == TRow::LeftOut)
            row.payment = false;
    }

    // The opening payments' method and kind: the lowest of their class and type.
    const bool payments = std::any_of(plan.rows.cbegin(), plan.rows.cend(),
                                      [](const TRow &row) { return row.payment; });
    // The method and kind are read only when some row pays. A missing one becomes the refusal when
    // none is set yet.
    if (payments) {
        plan.paymentMethodId = runner.Integer(
            u"select zpusobplatby_id from tzpusobplatby where zpusobplabtyhotovost = 3 "
            "order by zpusobplatby_id limit 1"_s);
        plan.paymentKindId
            = runner.Integer(u"select druhplatby_id from tdruhplatby where druhplatbytyp = 1 "
                             "order by druhplatby_id limit 1"_s);
        if (plan.refusal.isEmpty() && plan.paymentMethodId <= 0)
            plan.refusal = u"V číselníku způsobů plateb chybí způsob typu Převod."_s;
        if (plan.refusal.isEmpty() && plan.paymentKindId <= 0)
            plan.refusal = u"V číselníku druhů plateb chybí druh typu Stravné."_s;
        // A second update run must not add the balance twice.
        for (TRow &row : plan.rows) {
            if (!row.payment || row.action != TRow::Update)
                continue;
            // An existing payment of the same boarder, day, method and kind, with an amount within
            // 0.005, counts as already written. For example, 150.00 matches a stored 150.004.
            if (runner.Integer(Sql(u"select count(*) from tplatby where stravnik_id = %0:d and "
                                   "datumplatby = '%1:s' and zpusobplatby_id = %2:d and "
                                   "druhplatby_id = %3:d and abs(castka - %4:s) < 0.005"_s,
                                   {row.boarderId, settings.from, plan.paymentMethodId,
                                    plan.paymentKindId, TSqlFragment{SqlAmount(*row.row.balance)}}))
                > 0) {
                row.payment = false;
                plan.notes.append(
                    u"Řádek %1: platba %2 Kč ke dni %3 už je zapsána, znovu se nezapíše."_s
                        .arg(row.row.line)
                        .arg(HellersText(ToHellers(*row.row.balance), u','), ShortDate(settings.from)));
            }
        }
    }
    // The periods of the boarders the import changes, as they are now.
    QStringList updated;
    // The periods of every updated boarder, as they are now, are kept on the row for WriteOnce to
    // compare.
    for (const TRow &row : std::as_const(plan.rows))
        if (row.action == TRow::Update)
            updated.append(QString::number(row.boarderId));
    QHash<qint64, QString> periods;
    if (ReadPeriods(runner, updated, false, periods)) {
        for (TRow &row : plan.rows)
            if (row.action == TRow::Update)
                row.periodsSeen = periods.value(row.boarderId);
    }
    // A failed read in any step above that did not set its own refusal is reported here.
    if (runner.Failed() && plan.refusal.isEmpty())
        plan.refusal = u"Čtení databáze se nezdařilo: %1"_s.arg(runner.Error());
    return plan;
}

namespace {

// Rows inserted by one multi-row insert per packet. With a key column, the keys of the rows in
// their order, each read for its own row: as the server returns them (MariaDB), else one insert
// and its LAST_INSERT_ID() per row (MySQL knows no RETURNING). Never the first key plus an offset:
// a server in a replicated set-up hands out ids with gaps, and another seat's insert may take ids
// in between.
std::optional<QList<qint64>> InsertRows(TRunner &runner, const QString &head,
                                        const QStringList &tuples, const QString &keyColumn = {},
                                        bool returning = true)
{
    QList<qint64> ids;
    ids.reserve(tuples.size());
    // Keys come back from RETURNING only when a key column is asked for and returning is on; only
    // then must the packets stay under kReturningBytes.
    const bool returned = !keyColumn.isEmpty() && returning;
    for (const QStringList &packet : returned ? ReturningPackets(head, tuples) : Packets(tuples)) {
        const QString statement = head + packet.join(u",\n"_s);
        // Without RETURNING, each tuple is inserted alone so that its key is its own insert's id;
        // an id of 0 or less fails the whole call.
        if (!keyColumn.isEmpty() && !returning) {
            for (const QString &tuple : packet) {
                const qint64 id = runner.Insert(head + tuple);
                if (id <= 0)
                    return std::nullopt;
                ids.append(id);
            }
            continue;
        }
        if (keyColumn.isEmpty()) {
            // Without a key column, the affected row count must equal the packet's tuples.
            if (runner.Rows(statement) != packet.size()) {
                runner.Fail(u"Vložení řádků se nezdařilo."_s);
                return std::nullopt;
            }
            continue;
        }
        TADOQueryX query(nullptr, u"Import"_s);
        if (!runner.Open(query, statement + u"\nreturning "_s + keyColumn))
            return std::nullopt;
        // RETURNING must give one row per tuple, in order, or the keys could not be paired with
        // the tuples.
        if (query.RecordCount() != packet.size()) {
            runner.Fail(u"Vložení řádků se nezdařilo."_s);
            return std::nullopt;
        }
        for (query.First(); !query.Eof(); query.Next())
            ids.append(query.Value(0).toLongLong());
    }
    return ids;
}

} // namespace

TBoarderImport::TResult TBoarderImport::WriteOnce(const TPlan &plan,
                                                  const TProgress &progress) const
{
    TResult result;
    // A planned refusal ends the write before any lock or transaction is taken.
    if (!plan.refusal.isEmpty()) {
        result.message = plan.refusal;
        return result;
    }
    // The copy statement is needed only when some row splits its period; it takes the day and the
    // old period id.
    const QString copy = m_mainSetFile.isEmpty()
                             ? ReadNamedText(u"SQLCommand"_s, u"KopieStravImp"_s)
                             : ReadNamedText(m_mainSetFile, u"SQLCommand"_s, u"KopieStravImp"_s);
    const bool splits = std::any_of(plan.rows.cbegin(), plan.rows.cend(),
                                    [](const TRow &row) { return row.split; });
    if (splits && copy.isEmpty()) {
        result.message = u"V souboru MainSet.dat chybí příkaz KopieStravImp."_s;
        return result;
    }
    const TSettings &settings = plan.settings;
    const int total = int(plan.rows.size());
    int done = 0;
    auto step = [&] {
        if (progress)
            progress(done, total);
    };
    // Two seats importing at once take turns: the second then meets the first one's chips and
    // symbols in its locking reads, not in a deadlock halfway through.
    TNamedLock lock(LockName(), m_lockWait);
    // Lock not held within m_lockWait seconds: nothing was begun, so there is nothing to roll
    // back.
    if (!lock.Held()) {
        result.message = TImportRunner::FailedText() + u'\n' + kBusy;
        return result;
    }
    TRunner runner;
    TTransaction transaction;
    // Rolls back, sets the message and returns the result, so each failing step can `return
    // fail(...)`.
    auto fail = [&](const QString &why) {
        transaction.Rollback();
        result.message = TImportRunner::FailedText() + u'\n' + why;
        return result;
    };
    if (!transaction.Active())
        return fail(u"Transakci nelze zahájit."_s);

    // The checks of the plan again, now with locking reads: what another seat wrote since the
    // preview stops the import, and nobody can write the same until this one ends.
    QStringList codes;
    QHash<QString, qint64> symbols; // symbol → the boarder allowed to hold it (0: none)
    // Added rows map their symbol to 0, updated rows to their boarder. Symbols in knownDuplicateVs
    // are not checked again.
    for (const TRow &row : plan.rows) {
        if (row.action == TRow::LeftOut)
            continue;
        if (row.action == TRow::Add) {
            if (!row.row.Value(TImportField::KodCipu).isEmpty())
                codes.append(CodeKey(row.row.Value(TImportField::KodCipu)));
            const QString symbol = row.row.Value(TImportField::VarSymbol).trimmed();
            if (!symbol.isEmpty() && !plan.knownDuplicateVs.contains(symbol))
                symbols.insert(symbol, 0);
            continue;
        }
        for (const TChange &change : row.changes) {
            if (change.update == UKodCipu)
                codes.append(CodeKey(change.newValue));
            if (change.update == UVarSymbol && !change.newValue.trimmed().isEmpty()
                && !plan.knownDuplicateVs.contains(change.newValue.trimmed()))
                symbols.insert(change.newValue.trimmed(), row.boarderId);
        }
    }
    // Any row found is a code written by another seat since Plan. The locking read also keeps the
    // code from being taken before this commit.
    for (const QStringList &packet : Packets(codes)) {
        TADOQueryX query(nullptr, u"ImportCipy"_s);
        if (!runner.Open(query, u"select cipkod from tcipy where cipkod in (%1) for update"_s.arg(
                                    InList(packet))))
            return fail(runner.Error());
        if (query.HasRecords())
            return fail(u"Čip s kódem %1 mezitím zapsalo jiné pracoviště."_s.arg(
                query.AsString(u"cipkod"_s)));
    }
    for (const QStringList &packet : Packets(symbols.keys())) {
        TADOQueryX query(nullptr, u"ImportVS"_s);
        if (!runner.Open(query, Sql(u"select stravnikvarsymbol, stravnik_id from tstravnici ts "
                                    "where stravnikvarsymbol in (%1:s) and "_s
                                        + ValidOn(u"ts."_s) + u" for update"_s,
                                    {settings.from, TSqlFragment{InList(packet)}})))
            return fail(runner.Error());
        for (query.First(); !query.Eof(); query.Next()) {
            const QString symbol = query.AsString(u"stravnikvarsymbol"_s).trimmed();
            // A holder other than the boarder the symbol was planned for fails the import.
            if (symbols.value(symbol) != query.AsInt64(u"stravnik_id"_s))
                return fail(u"Variabilní symbol %1 mezitím dostal jiný strávník."_s.arg(symbol));
        }
    }
    // Each changed boarder's periods again, locked: a period split, ended or removed by another
    // seat since the preview would be copied or extended over it.
    QStringList updated;
    for (const TRow &row : plan.rows)
        if (row.action == TRow::Update)
            updated.append(QString::number(row.boarderId));
    QHash<qint64, QString> periodsNow;
    if (!ReadPeriods(runner, updated, true, periodsNow))
        return fail(runner.Error());
    // A boarder whose period text differs from the one Plan saw fails the whole import, naming the
    // boarder and its line.
    for (const TRow &row : plan.rows) {
        if (row.action == TRow::Update && periodsNow.value(row.boarderId) != row.periodsSeen)
            return fail(u"Platnosti strávníka %1 (%2 %3, řádek %4) mezitím změnilo jiné "
                        "pracoviště; načtěte náhled importu znovu."_s
                            .arg(row.boarderId)
                            .arg(row.row.Value(TImportField::Prijmeni),
                                 row.row.Value(TImportField::Jmeno))
                            .arg(row.row.line));
    }

    // The code-list items of mode 2, once each, before the rows that use them.
    std::array<QHash<QString, qint64>, kCodeListCount> addedIds;
    // An item another seat added meanwhile is found and locked first; only a missing one is
    // inserted. Its id is stored by TextKey, as the rows refer to it.
    for (int list = 0; list < kCodeListCount; ++list) {
        const TListTable &table = ListTable(TCodeList(list));
        for (const QString &text : plan.addTexts.at(list)) {
            qint64 id
                = runner.Integer(Sql(u"select %0:s from %1:s where %2:s = \"%3:s\" order by %0:s "
                                     "limit 1 for update"_s,
                                     {TSqlFragment{table.id}, TSqlFragment{table.table},
                                      TSqlFragment{table.text}, text}));
            if (id <= 0 && !runner.Failed())
                id = runner.Insert(
                    Sql(u"insert into %0:s (%1:s) values (\"%2:s\")"_s,
                        {TSqlFragment{table.table}, TSqlFragment{table.text}, text}));
            if (id <= 0)
                return fail(runner.Error());
            addedIds[list].insert(TImportCodeList::TextKey(text), id);
        }
    }
    // A resolved id is used as is; a text to be added is looked up among the ids inserted above.
    auto idOf = [&addedIds](const TRow &row, TCodeList list) -> qint64 {
        const TImportMapping::TResolved &id = row.ids.at(int(list));
        return id.addText.isEmpty() ? id.id : addedIds.at(int(list)).value(TImportCodeList::TextKey(id.addText));
    };

    QList<TLedgerEntry> payments;
    // Payments are only gathered here; they are posted through the ledger after every row is
    // written.
    auto payment = [&](const TRow &row, qint64 boarderId) {
        TLedgerEntry entry;
        entry.boarderId = boarderId;
        entry.date = settings.from;
        entry.hellers = ToHellers(*row.row.balance);
        entry.methodId = plan.paymentMethodId;
        entry.kindId = plan.paymentKindId;
        entry.deskId = settings.deskId;
        entry.operatorId = settings.operatorId;
        entry.source = TLedgerSource::Import;
        payments.append(entry);
    };

    // New boarders: their chips, persons and periods, each table in multi-row inserts.
    QList<const TRow *> adds;
    for (const TRow &row : plan.rows) {
        if (row.action == TRow::Add)
            adds.append(&row);
    }
    QStringList chipTuples;
    QStringList personTuples;
    for (const TRow *row : std::as_const(adds)) {
        const TImportRow &r = row->row;
        // Only rows with a chip code get a chip tuple, so chipIds holds fewer entries than adds,
        // and chipIndex walks them in the same order.
        if (!r.Value(TImportField::KodCipu).isEmpty())
            chipTuples.append(
                Sql(u"(\"%0:s\", \"%1:s\", 0)"_s,
                    {r.Value(TImportField::KodCipu), r.Value(TImportField::CisloCipu)}));
        // A delivery point of 0 or less falls back to id 1.
        const qint64 point = idOf(*row, TCodeList::Vydejna);
        personTuples.append(Sql(u"(\"%0:s\", \"%1:s\", '%2:s', %3:d)"_s,
                                {r.Value(TImportField::Jmeno), r.Value(TImportField::Prijmeni),
                                 r.birthDate, point > 0 ? point : 1}));
    }
    // RETURNING is used only when m_keysReturned is set and the server reports itself as MariaDB.
    const bool returning = m_keysReturned
                           && runner.Integer(u"select version() like '%MariaDB%'"_s) == 1
                           && !runner.Failed();
    const std::optional<QList<qint64>> chipIds
        = InsertRows(runner, u"insert into tcipy (cipkod, cipporadcislo, cipstav) values\n"_s,
                     chipTuples, u"cip_id"_s, returning);
    if (!chipIds)
        return fail(runner.Error());
    const std::optional<QList<qint64>> personIds
        = InsertRows(runner,
                     u"insert into tstravnicistat (stravnikjmeno, stravnikprijmeni, datumnarozeni, "
                     "defaultvydejna) values\n"_s,
                     personTuples, u"stravnik_id"_s, returning);
    if (!personIds)
        return fail(runner.Error());
    QStringList periodTuples;
    int chipIndex = 0;
    // personIds has one entry per added row, in the order of `adds`, so index i pairs each period
    // with its person.
    for (int i = 0; i < adds.size(); ++i) {
        const TRow &row = *adds.at(i);
        const TImportRow &r = row.row;
        const qint64 chipId
            = r.Value(TImportField::KodCipu).isEmpty() ? 0 : chipIds->at(chipIndex++);
        using F = TImportField;
        periodTuples.append(
            Sql(u"(%0:d, \"%1:s\", %2:d, %3:d, %4:d, %5:d, %6:d, \"%7:s\", \"%8:s\", \"%9:s\", "
                "\"%10:s\", \"%11:s\", \"%12:s\", \"%13:s\", \"%14:s\", \"%15:s\")"_s,
                {personIds->at(i), r.Value(F::VarSymbol), chipId, idOf(row, TCodeList::Kategorie),
                 idOf(row, TCodeList::Skupina), idOf(row, TCodeList::Trida),
                 idOf(row, TCodeList::ZpusobPlatby), settings.from, r.Value(F::EvCislo),
                 r.Value(F::Ulice), r.Value(F::Psc), r.Value(F::Mesto), r.Value(F::Telefon),
                 r.Value(F::CisloUctu), r.Value(F::Predcisli), r.Value(F::SpecSymbol)}));
        if (row.payment)
            payment(row, personIds->at(i));
    }
    // Period rows need no keys back, so they go in plain multi-row packets.
    if (!InsertRows(
            runner,
            u"insert into tstravnici (stravnik_id, stravnikvarsymbol, cip_id, kategorie_id, "
            "skupina_id, trida_id, zpusobplatbymenu_id, platnostod, evcis, "
            "stravnikulicecislo, stravnikpsc, stravnikmesto, stravnikgsm, "
            "stravnikcislouctu, stravnikpredcisli, stravnikspecsymbol) values\n"_s,
            periodTuples))
        return fail(runner.Error());
    result.added = int(adds.size());
    done = result.added;
    step();

    // Matched boarders, row by row in the order of the steps.
    for (const TRow &row : plan.rows) {
        if (row.action != TRow::Update)
            continue;
        qint64 periodId = row.periodId;
        qint64 chipId = row.chipId;
        // After a split, every change below goes to the new period.
        if (row.split) {
            // The copy first, keeping the original end and taking over the chip; then the old
            // period ends the day before, so no moment has two periods or none.
            const qint64 newId = runner.Insert(Sql(copy, {settings.from, periodId}));
            // The old period must be ended in exactly one row, and its chip is set to 0 because
            // the copy took it over.
            if (newId <= 0
                || runner.Rows(Sql(u"update tstravnici set platnostdo = '%0:s', cip_id = 0 "
                                   "where stravnici_id = %1:d"_s,
                                   {settings.from.addDays(-1), periodId}))
                       != 1)
                return fail(runner.Error());
            periodId = newId;
        }
        for (const TChange &change : row.changes) {
            int rows = 0;
            switch (change.update) {
            case UKodCipu:
                // A boarder without a chip gets a new one, which is linked to the current period.
                // A failed insert gives -1 and fails the row.
                if (chipId > 0) {
                    rows = runner.Rows(
                        Sql(u"update tcipy set cipkod = \"%0:s\" where cip_id = %1:d"_s,
                            {change.newValue, chipId}));
                } else {
                    chipId = runner.Insert(
                        Sql(u"insert into tcipy (cipkod, cipstav) values (\"%0:s\", 0)"_s,
                            {change.newValue}));
                    rows = chipId > 0 ? runner.Rows(Sql(u"update tstravnici set cip_id = %0:d "
                                                        "where stravnici_id = %1:d"_s,
                                                        {chipId, periodId}))
                                      : -1;
                }
                break;
            case UCisloCipu:
                // With no chip, the number is skipped and 0 counts as success.
                rows = chipId > 0 ? runner.Rows(Sql(u"update tcipy set cipporadcislo = \"%0:s\" "
                                                    "where cip_id = %1:d"_s,
                                                    {change.newValue, chipId}))
                                  : 0;
                break;
            case UJmeno:
            case UPrijmeni:
                // Names live on the person, so they change for the boarder across all periods, not
                // only for the current one.
                rows = runner.Rows(
                    Sql(u"update tstravnicistat set %0:s = \"%1:s\" where stravnik_id = %2:d"_s,
                        {TSqlFragment{change.update == UJmeno ? u"stravnikjmeno"_s
                                                              : u"stravnikprijmeni"_s},
                         change.newValue, row.boarderId}));
                break;
            case UKategorie:
            case USkupina:
            case UTrida:
            case UZpusobPlatby:
                // The id comes through idOf, so a text added in this run writes its new item's id.
                rows = runner.Rows(
                    Sql(u"update tstravnici set %0:s = %1:d where stravnici_id = %2:d"_s,
                        {TSqlFragment{IdColumn(change.update)}, idOf(row, TCodeList(change.list)),
                         periodId}));
                break;
            default:
                rows = runner.Rows(
                    Sql(u"update tstravnici set %0:s = \"%1:s\" where stravnici_id = %2:d"_s,
                        {TSqlFragment{TextColumn(change.update)}, change.newValue, periodId}));
                break;
            }
            if (rows < 0)
                return fail(runner.Error());
        }
        if (row.payment)
            payment(row, row.boarderId);
        if (row.categoryChanged)
            result.categoryChanged.append(row.boarderId);
        ++result.updated;
        ++done;
        // Progress is reported every 50 updated rows, plus once after the adds and once at the
        // end.
        if (done % 50 == 0)
            step();
    }
    // The opening balances through the ledger: a cash one into a closed day is refused.
    TLedger ledger;
    ledger.SetShowErrors(false);
    if (!ledger.Post(payments))
        return fail(ledger.Refusal().isEmpty() ? ledger.Error() : ledger.Refusal());
    result.payments = int(payments.size());
    // A failed commit is reported through fail like any other step.
    if (!transaction.Commit())
        return fail(u"Potvrzení transakce se nezdařilo."_s);
    done = total;
    step();
    result.done = true;
    return result;
}

bool TBoarderImport::PrepareChangedPrices(const TResult &result, const QDate &from) const
{
    // Each boarder whose category changed gets prices prepared from `from` to their last order
    // day. A failure marks the result false but does not stop the other boarders.
    bool ok = true;
    TRunner runner;
    for (const qint64 boarderId : result.categoryChanged) {
        TADOQueryX query(nullptr, u"PosledniObjednavka"_s);
        if (!runner.Open(query, Sql(u"select max(datum) as posledni from tobjednavky where "
                                    "stravnik_id = %0:d"_s,
                                    {boarderId}))) {
            ok = false;
            continue;
        }
        const QDate last = query.HasRecords() ? query.AsDate(u"posledni"_s) : QDate();
        // No order, or a last order before `from`, needs no new prices.
        if (!last.isValid() || last < from)
            continue;
        TDotCeny prices(m_mainSetFile);
        ok = prices.Prepare(int(boarderId), from, last) && ok;
    }
    return ok;
}

void TBoarderImport::CheckChipFileIds(TChipBoarderFile::TCheck &check)
{
    TRunner runner;
    // A failed read gives an empty set, so every boarder is refused, and the error is added once
    // below.
    auto ids = [&runner](const QString &sql) {
        QSet<int> set;
        TADOQueryX query(nullptr, u"Ciselnik"_s);
        if (runner.Open(query, sql)) {
            for (query.First(); !query.Eof(); query.Next())
                set.insert(int(query.Value(0).toLongLong()));
        }
        return set;
    };
    const QSet<int> categories = ids(u"select kategorie_id from tkategorie"_s);
    const QSet<int> methods = ids(u"select zpusobplatby_id from tzpusobplatby"_s);
    QList<TChipBoarderFile::TBoarder> kept;
    for (const TChipBoarderFile::TBoarder &boarder : std::as_const(check.boarders)) {
        bool good = true;
        if (!categories.contains(boarder.categoryId)) {
            // Refusals use line + 1, while errorLines keeps the line as it came.
            check.refusals.append({boarder.line + 1, u"Kategorie"_s,
                                   u"kategorie %1 v číselníku není."_s.arg(boarder.categoryId)});
            good = false;
        }
        if (!methods.contains(boarder.methodId)) {
            check.refusals.append({boarder.line + 1, u"Způsob platby"_s,
                                   u"způsob platby %1 v číselníku není."_s.arg(boarder.methodId)});
            good = false;
        }
        if (good)
            kept.append(boarder);
        else
            check.errorLines.append(boarder.line);
    }
    check.boarders = kept;
    if (runner.Failed())
        check.refusals.append({0, {}, runner.Error()});
    // Both checks can refuse one boarder, but each boarder adds at most one entry to errorLines;
    // sorting puts the lines in file order.
    std::sort(check.errorLines.begin(), check.errorLines.end());
}

TBoarderImport::TChipFileResult
TBoarderImport::WriteChipFileOnce(const TChipBoarderFile::TCheck &check, const TProgress &progress,
                                  int lockWait)
{
    TChipFileResult result;
    TNamedLock lock(LockName(), lockWait);
    if (!lock.Held()) {
        result.message = TImportRunner::FailedText() + u'\n' + kBusy;
        return result;
    }
    TRunner runner;
    TTransaction transaction;
    auto fail = [&](const QString &why) {
        transaction.Rollback();
        // Resets the result on failure, so no imports or skipped lines are reported for a
        // rolled-back write.
        result = {};
        result.message = TImportRunner::FailedText() + u'\n' + why;
        return result;
    };
    if (!transaction.Active())
        return fail(u"Transakci nelze zahájit."_s);
    int done = 0;
    for (const TChipBoarderFile::TBoarder &boarder : check.boarders) {
        if (progress)
            progress(done++, int(check.boarders.size()));
        // A code already in the register (or earlier in the file) keeps its chip; the line is
        // listed. The locking read keeps a second seat from writing the same code meanwhile.
        TADOQueryX existing(nullptr, u"ImportCipu"_s);
        // FOR UPDATE on the code keeps a second seat from inserting it before this commit. A code
        // found earlier in this same transaction is found again as well.
        if (!runner.Open(existing,
                         Sql(u"select cip_id from tcipy where cipkod = \"%0:s\" for update"_s,
                             {boarder.code})))
            return fail(runner.Error());
        if (existing.HasRecords()) {
            result.skippedLines.append(boarder.line);
            continue;
        }
        // Person, then chip, then period. Each step runs only when the one before gave an id above
        // 0, and a failure anywhere rolls back the whole file.
        const qint64 personId = runner.Insert(Sql(
            u"insert into tstravnicistat (stravnikjmeno, stravnikprijmeni) values (\"%0:s\", \"%1:s\")"_s,
            {boarder.firstName, boarder.surname}));
        const qint64 chipId
            = personId > 0 ? runner.Insert(Sql(
                  u"insert into tcipy (cipkod, cipstav) values (\"%0:s\", 0)"_s, {boarder.code}))
                           : 0;
        if (chipId <= 0
            || runner.Insert(
                   Sql(u"insert into tstravnici (stravnik_id, cip_id, kategorie_id, "
                       "platnostod, zpusobplatbymenu_id) values (%0:d, %1:d, %2:d, "
                       "'%3:s', %4:d)"_s,
                       {personId, chipId, boarder.categoryId, boarder.from, boarder.methodId}))
                   <= 0)
            return fail(runner.Error());
        ++result.imported;
    }
    if (!transaction.Commit())
        return fail(u"Potvrzení transakce se nezdařilo."_s);
    result.done = true;
    return result;
}

// Each import is one transaction: met by a desk's write in a deadlock, it is checked and written
// again whole.
TBoarderImport::TResult TBoarderImport::Write(const TPlan &plan, const TProgress &progress) const
{
    // Done reruns WriteOnce for a deadlock or a lock timeout, and returns the last run's result.
    return TUnitOfWork::Done([&] { return WriteOnce(plan, progress); });
}

TBoarderImport::TChipFileResult TBoarderImport::WriteChipFile(const TChipBoarderFile::TCheck &check,
                                                              const TProgress &progress,
                                                              int lockWait)
{
    // Same as Write, for the chip file.
    return TUnitOfWork::Done([&] { return WriteChipFileOnce(check, progress, lockWait); });
}
