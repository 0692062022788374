#include "TTiskFaktury.h"

#include "FakturaForm.h"
#include "InvoiceAmountInWords.h"
#include "TFakturace.h"
#include "base/DecimalRounding.h"
#include "prices/TDotCeny.h"
#include "reports/TReportBuilder.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

QVariant Value(const TReportDataSet &set, int row, const QString &field)
{
    return set.Value(row, set.FieldIndex(field));
}

QString Text(const TReportDataSet &set, int row, const QString &field)
{
    return Value(set, row, field).toString().trimmed();
}

// Adds a field computed from each row.
void AddField(TReportDataSet &set, const QString &field,
              const std::function<QVariant(int row)> &compute)
{
    set.fields << field;
    for (int row = 0; row < set.rows.size(); ++row)
        set.rows[row] << compute(row);
}

QString RateText(const QVariant &rate)
{
    return rate.isNull() || !rate.isValid() ? u"mimo DPH"_s : rate.toString() + u" %"_s;
}

QString Joined(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    return kept.join(separator);
}

} // namespace

TTiskFaktury::TTiskFaktury(TContext context)
    : m_context(std::move(context))
{}

void TTiskFaktury::AddComputedFields(QHash<QString, TReportDataSet> &dataSets,
                                     const QString &operatorName)
{
    static const QStringList kComponents
        = {QString(),         u"Cena 1"_s,         u"Příspěvek 1"_s,
           u"Cena 2"_s,       u"Příspěvek 2"_s,    u"Finanční norma"_s,
           u"Mzdová režie"_s, u"Provozní režie"_s, u"Věcné náklady"_s};
    qint64 totalHellers = 0;
    TReportDataSet &lines = dataSets[u"FakturaUdaje"_s];
    for (int row = 0; row < lines.rows.size(); ++row)
        totalHellers += ToHellers(Value(lines, row, u"castka"_s).toDouble());
    AddField(lines, u"Polozka"_s,
             [&](int row) { return kComponents.value(Value(lines, row, u"slozka"_s).toInt()); });
    AddField(lines, u"SazbaText"_s,
             [&](int row) { return RateText(Value(lines, row, u"sazba"_s)); });
    TReportDataSet &vat = dataSets[u"FakturaDPH"_s];
    AddField(vat, u"SazbaText"_s, [&](int row) { return RateText(Value(vat, row, u"sazba"_s)); });

    TReportDataSet &head = dataSets[u"Faktura"_s];
    const double total = double(totalHellers) / 100;
    AddField(head, u"V_Mesto"_s, [&](int row) {
        return Joined({Text(head, row, u"v_psc"_s), Text(head, row, u"v_obec"_s)}, u" "_s);
    });
    AddField(head, u"P_Mesto"_s, [&](int row) {
        return Joined({Text(head, row, u"p_psc"_s), Text(head, row, u"p_obec"_s)}, u" "_s);
    });
    AddField(head, u"V_Banka"_s, [&](int row) {
        const QString account = Joined(
            {Text(head, row, u"v_cislo_uctu"_s), Text(head, row, u"v_kod_banky"_s)}, u"/"_s);
        return Joined({account, Text(head, row, u"v_nazev_banky"_s)}, u", "_s);
    });
    AddField(head, u"V_Kontakt"_s, [&](int row) {
        QStringList parts;
        if (!Text(head, row, u"v_telefon"_s).isEmpty())
            parts << u"Tel.: "_s + Text(head, row, u"v_telefon"_s);
        if (!Text(head, row, u"v_email"_s).isEmpty())
            parts << u"E-mail: "_s + Text(head, row, u"v_email"_s);
        return parts.join(u", "_s);
    });
    // The line "Způsob platby :" prints only with the invoice's payment method.
    AddField(head, u"ZpusobPlatbyNadpis"_s, [&](int row) {
        return Text(head, row, u"zpusobplatby"_s).isEmpty() ? QString() : u"Způsob platby :"_s;
    });
    AddField(head, u"Obdobi"_s, [&](int row) {
        return Value(head, row, u"datumod"_s).toDate().toString(u"d.M.yyyy"_s) + u" - "_s
               + Value(head, row, u"datumdo"_s).toDate().toString(u"d.M.yyyy"_s);
    });
    AddField(head, u"KategorieRadek"_s, [&](int row) {
        return Value(head, row, u"kategorieid"_s).toInt() > 0
                   ? u"Kategorie : "_s + Text(head, row, u"kategorietxt"_s)
                   : QString();
    });
    AddField(head, u"Celkem"_s, [&](int) { return total; });
    AddField(head, u"Slovy"_s, [&](int) { return InvoiceAmountInWords(total); });
    AddField(head, u"Vystavil"_s, [&](int row) {
        const QString contact = Text(head, row, u"v_pracovnik"_s);
        return contact.isEmpty() ? operatorName : contact;
    });
}

std::optional<TBuiltReport> TTiskFaktury::Build(int id, const TReportTexts &texts, QString *error)
{
    const auto fail = [error](const QString &message) -> std::optional<TBuiltReport> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    TReportBuilder builder({m_context.mainSetFile, {}, m_context.status});
    const std::optional<TReportDataSet> head = builder.Open({u"Faktura"_s, u"Faktura"_s, {id}});
    if (!head)
        return fail(u"Fakturu se nepodařilo načíst."_s);
    if (head->rows.isEmpty())
        return fail(u"Faktura nebyla nalezena."_s);
    const QString cislo = Text(*head, 0, u"fakturacislo"_s);
    const QDate od = Value(*head, 0, u"datumod"_s).toDate();
    const QDate to = Value(*head, 0, u"datumdo"_s).toDate();
    const int payer = Value(*head, 0, u"firmaplatce_id"_s).toInt();
    const int category = Value(*head, 0, u"kategorieid"_s).toInt();
    const bool platceDph = !Text(*head, 0, u"v_dico"_s).isEmpty();
    if (!od.isValid() || !to.isValid() || od > to)
        return fail(u"Faktura nemá platné období."_s);

    TFakturace::TFaktura faktura;
    if (!TFakturace(m_context.mainSetFile).Read(id, faktura))
        return fail(u"Fakturu se nepodařilo načíst."_s);
    const QString kind = TFakturace::ChipDepositKind();
    QList<TReportBuilder::TStatement> statements;
    QString note;
    if (faktura.radkyUlozeny) {
        // The invoice as it was issued: its stored lines, nothing computed and nothing written.
        statements = {{u"FakturaPriloha"_s, u"FakturaRadkyPriloha"_s, {id, cislo, kind}},
                      {u"FakturaUdaje"_s, u"FakturaRadky"_s, {id, kind}},
                      {u"FakturaDPH"_s, u"FakturaRadkyDPH"_s, {id}}};
    } else {
        note = u"Faktura vystavená před uložením řádků, částky přepočteny z objednávek."_s;
        // Orders from the terminals and imports arrive unsplit and would be billed as nothing.
        if (!TDotCeny(m_context.mainSetFile).Prepare(0, od, to))
            return fail(u"Příprava dotovaných cen se nezdařila."_s);
        if (category > 0)
            statements = {
                {u"FakturaPriloha"_s, u"FakturaPrilohaK"_s, {od, to, payer, cislo, kind, category}},
                {u"FakturaUdaje"_s, u"FakturaUdajeK"_s, {od, to, payer, kind, category}},
                {u"FakturaDPH"_s, u"FakturaDPHK"_s, {od, to, payer, category}}};
        else
            statements = {{u"FakturaPriloha"_s, u"FakturaPriloha"_s, {od, to, payer, cislo, kind}},
                          {u"FakturaUdaje"_s, u"FakturaUdaje"_s, {od, to, payer, kind}},
                          {u"FakturaDPH"_s, u"FakturaDPH"_s, {od, to, payer}}};
    }
    QString title;
    if (faktura.puvodniId > 0)
        title = u"Opravný daňový doklad"_s;
    else if (faktura.stav == TFakturace::Stornovana)
        title = platceDph ? u"Stornovaná faktura - daňový doklad"_s : u"Stornovaná faktura"_s;
    const TReportDefinition definition = FakturaForm(cislo, platceDph, title, note);
    const QString operatorName = m_context.operatorName;
    const TReportDataSet headSet = *head;
    auto built = builder.Build(definition, statements, texts,
                               [headSet, operatorName](QHash<QString, TReportDataSet> &sets) {
                                   sets.insert(u"Faktura"_s, headSet);
                                   AddComputedFields(sets, operatorName);
                                   return true;
                               });
    if (!built)
        return fail(u"Fakturu se nepodařilo sestavit."_s);
    m_title = definition.title;
    return built;
}
