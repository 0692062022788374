#pragma once

#include "TFakturace.h"
#include "TFakturyContext.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;

// "Údaje faktury": one invoice's number, symbols, firms, category, dates and texts. "Uložit
// změny" saves (a new invoice always, with the next shared number unless another was typed) and
// closes; closing otherwise saves nothing. The header, footer, constant symbol and payment
// method are remembered for the next invoice whatever the outcome.
class TFormFakturyUdaje : public QDialog
{
    Q_OBJECT

public:
    // `id` below 1: a new invoice.
    TFormFakturyUdaje(TFakturyContext context, int id, QWidget *parent = nullptr);

    // The saved invoice's id, 0 until saved.
    int SavedId() const { return m_savedId; }
    QString OfferedNumber() const { return m_offered; }
    // Saves; false (and the dialog stays open) when refused.
    bool SaveChanges();

    QLineEdit *NumberField() const { return m_cislo; }
    QLineEdit *VarSymbolField() const { return m_vSymbol; }
    QComboBox *IssuerField() const { return m_vystavitel; }
    QComboBox *PayerField() const { return m_platce; }
    QComboBox *CategoryField() const { return m_kategorie; }
    QDateEdit *FromField() const { return m_od; }
    QDateEdit *ToField() const { return m_do; }
    QLineEdit *HeaderField() const { return m_zahlavi; }

    void done(int result) override;

private:
    void FillCategories(int selectId);
    void Show(const TFakturace::TFaktura &faktura);
    TFakturace::TFaktura Edited() const;

    TFakturyContext m_context;
    TFakturace m_store;
    TFakturace::TFaktura m_faktura;
    QString m_offered;
    int m_savedId = 0;
    QLineEdit *m_cislo = nullptr;
    QLineEdit *m_vSymbol = nullptr;
    QLineEdit *m_cSymbol = nullptr;
    QComboBox *m_vystavitel = nullptr;
    QComboBox *m_platce = nullptr;
    QComboBox *m_kategorie = nullptr;
    QDateEdit *m_vystaveni = nullptr;
    QDateEdit *m_plneni = nullptr;
    QDateEdit *m_splatnost = nullptr;
    QDateEdit *m_od = nullptr;
    QDateEdit *m_do = nullptr;
    QLineEdit *m_zpusobPlatby = nullptr;
    QLineEdit *m_zahlavi = nullptr;
    QLineEdit *m_zapati = nullptr;
};
