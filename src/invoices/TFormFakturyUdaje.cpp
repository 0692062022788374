#include "TFormFakturyUdaje.h"
#include "base/TCanteenClock.h"
#include "schema/TColumnWidths.h"

#include "base/TDialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QDateEdit *DateField(QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setDisplayFormat(u"d.M.yyyy"_s);
    edit->setCalendarPopup(true);
    return edit;
}

void SelectId(QComboBox *box, int id)
{
    const int index = box->findData(id);
    box->setCurrentIndex(index >= 0 ? index : (box->count() > 0 && id <= 0 ? 0 : -1));
}

} // namespace

TFormFakturyUdaje::TFormFakturyUdaje(TFakturyContext context, int id, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
    , m_store(m_context.mainSetFile, m_context.localSetFile)
{
    setWindowTitle(u"Údaje faktury"_s);
    m_cislo = new QLineEdit(this);
    m_cislo->setMaxLength(TColumnWidths::TextLength(u"tfaktury"_s, u"FakturaCislo"_s, 20));
    m_vSymbol = new QLineEdit(this);
    m_vSymbol->setMaxLength(TColumnWidths::TextLength(u"tfaktury"_s, u"VSymbol"_s, 10));
    m_cSymbol = new QLineEdit(this);
    m_cSymbol->setMaxLength(TColumnWidths::TextLength(u"tfaktury"_s, u"CSymbol"_s, 10));
    m_vystavitel = new QComboBox(this);
    m_platce = new QComboBox(this);
    m_kategorie = new QComboBox(this);
    m_vystaveni = DateField(this);
    m_plneni = DateField(this);
    m_splatnost = DateField(this);
    m_od = DateField(this);
    m_do = DateField(this);
    m_zpusobPlatby = new QLineEdit(this);
    m_zpusobPlatby->setMaxLength(TColumnWidths::TextLength(u"tfaktury"_s, u"ZpusobPlatby"_s, 30));
    m_zahlavi = new QLineEdit(this);
    m_zahlavi->setMaxLength(TColumnWidths::TextLength(u"tfaktury"_s, u"Zahlavi"_s, 250));
    m_zapati = new QLineEdit(this);
    m_zapati->setMaxLength(TColumnWidths::TextLength(u"tfaktury"_s, u"Zapati"_s, 250));
    for (QComboBox *box : {m_vystavitel, m_platce, m_kategorie})
        box->setMinimumWidth(320);

    for (const TFakturace::TChoice &choice : TFakturace::Issuers())
        m_vystavitel->addItem(choice.name, choice.id);
    for (const TFakturace::TChoice &choice : TFakturace::Payers())
        m_platce->addItem(choice.name, choice.id);

    auto *form = new QFormLayout;
    form->addRow(u"Číslo faktury:"_s, m_cislo);
    form->addRow(u"Variabilní symbol:"_s, m_vSymbol);
    form->addRow(u"Konstantní symbol:"_s, m_cSymbol);
    form->addRow(u"Dodavatel:"_s, m_vystavitel);
    form->addRow(u"Odběratel:"_s, m_platce);
    form->addRow(u"Kategorie:"_s, m_kategorie);
    form->addRow(u"Datum vystavení:"_s, m_vystaveni);
    form->addRow(u"Datum plnění:"_s, m_plneni);
    form->addRow(u"Datum splatnosti:"_s, m_splatnost);
    auto *period = new QHBoxLayout;
    period->addWidget(m_od);
    period->addWidget(new QLabel(u"do:"_s, this));
    period->addWidget(m_do);
    period->addStretch();
    form->addRow(u"Období od:"_s, period);
    form->addRow(u"Způsob platby:"_s, m_zpusobPlatby);
    form->addRow(u"Poznámka záhlaví:"_s, m_zahlavi);
    form->addRow(u"Poznámka zápatí:"_s, m_zapati);

    auto *save = new QPushButton(u"Uložit změny"_s, this);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] {
        if (SaveChanges())
            accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_platce, &QComboBox::currentIndexChanged, this, [this] { FillCategories(0); });

    if (id > 0 && m_store.Read(id, m_faktura)) {
        Show(m_faktura);
        // An issued invoice bills what its stored lines say: who and what for stays.
        if (m_faktura.radkyUlozeny)
            for (QWidget *field : std::initializer_list<QWidget *>{m_platce, m_kategorie, m_od,
                                                                   m_do})
                field->setEnabled(false);
    } else {
        m_faktura = m_store.NewInvoice(TCanteenClock::Today());
        m_offered = m_faktura.cislo;
        Show(m_faktura);
    }
}

void TFormFakturyUdaje::FillCategories(int selectId)
{
    m_kategorie->clear();
    // The empty item: the invoice bills every category.
    m_kategorie->addItem(QString(), 0);
    const int payer = m_platce->currentData().toInt();
    if (payer > 0)
        for (const TFakturace::TChoice &choice : TFakturace::Categories(payer))
            m_kategorie->addItem(choice.name, choice.id);
    SelectId(m_kategorie, selectId);
}

void TFormFakturyUdaje::Show(const TFakturace::TFaktura &faktura)
{
    m_cislo->setText(faktura.cislo);
    m_vSymbol->setText(faktura.vSymbol);
    m_cSymbol->setText(faktura.cSymbol);
    SelectId(m_vystavitel, faktura.vystavitelId);
    {
        const QSignalBlocker blocker(m_platce);
        SelectId(m_platce, faktura.platceId);
    }
    FillCategories(faktura.kategorieId);
    m_vystaveni->setDate(faktura.vystaveni);
    m_plneni->setDate(faktura.plneni);
    m_splatnost->setDate(faktura.splatnost);
    m_od->setDate(faktura.od);
    m_do->setDate(faktura.do_);
    m_zpusobPlatby->setText(faktura.zpusobPlatby);
    m_zahlavi->setText(faktura.zahlavi);
    m_zapati->setText(faktura.zapati);
}

TFakturace::TFaktura TFormFakturyUdaje::Edited() const
{
    TFakturace::TFaktura f = m_faktura;
    f.cislo = m_cislo->text().trimmed();
    f.vSymbol = m_vSymbol->text().trimmed();
    f.cSymbol = m_cSymbol->text().trimmed();
    f.vystavitelId = m_vystavitel->currentIndex() >= 0 ? m_vystavitel->currentData().toInt() : 0;
    f.platceId = m_platce->currentIndex() >= 0 ? m_platce->currentData().toInt() : 0;
    f.kategorieId = m_kategorie->currentIndex() >= 0 ? m_kategorie->currentData().toInt() : 0;
    f.vystaveni = m_vystaveni->date();
    f.plneni = m_plneni->date();
    f.splatnost = m_splatnost->date();
    f.od = m_od->date();
    f.do_ = m_do->date();
    f.zpusobPlatby = m_zpusobPlatby->text();
    f.zahlavi = m_zahlavi->text();
    f.zapati = m_zapati->text();
    return f;
}

bool TFormFakturyUdaje::SaveChanges()
{
    const TFakturace::TResult result = m_store.Save(Edited(), m_offered);
    if (!result.ok) {
        ShowWarning(result.detail.isEmpty() ? result.message
                                            : result.message + u"\n"_s + result.detail);
        return false;
    }
    m_savedId = result.id;
    return true;
}

void TFormFakturyUdaje::done(int result)
{
    // The texts of this invoice become the next one's, saved or not.
    m_store.RememberTexts(
        {m_zahlavi->text(), m_zapati->text(), m_cSymbol->text(), m_zpusobPlatby->text()});
    QDialog::done(result);
}

#include "moc_TFormFakturyUdaje.cpp"
