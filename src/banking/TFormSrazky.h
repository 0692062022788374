#pragma once

#include "banking/TSrazky.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TBuiltReport;
class TGlobalStatus;
struct TReportTexts;

// The window "Srážky": the payroll deductions of a period booked as payments, written as the
// employer's payroll file, and the employer's entitlements imported. The work runs on a
// connection of its own while the window keeps painting; the window only gathers the fields and
// shows the questions and results.
class TFormSrazky : public QDialog
{
    Q_OBJECT

public:
    struct TContext
    {
        QString mainSetFile; // empty: the seat's
        std::function<int()> pokladnaId;
        std::function<bool()> bezDotace;
        TGlobalStatus *status = nullptr;
        // The symbols of an import that found no boarder, for the program log.
        std::function<void(const QString &)> log;
        // Shows a built report; empty: the report preview, modal.
        std::function<void(const TBuiltReport &, const TReportTexts &, QWidget *)> showReport;
    };

    explicit TFormSrazky(TContext context, QWidget *parent = nullptr);
    ~TFormSrazky() override;

    // Fills the lists, sets the opening values and shows the window modally.
    void Run();
    // Fills the lists and sets the opening values (Run does it first).
    void Open();

    // The commands, callable from tests as from the buttons. `fileName` empty: the dialog asks.
    // Books the deductions; for the sources with a payroll file writes it in the same run.
    void Book(const QString &fileName = {});
    // Writes the payroll file of the period's stored booking again.
    void Export(const QString &fileName = {});
    void Import(const QString &fileName = {});
    void PrintDoklad();

    // The fields as the logic takes them.
    TSrazky::TParams Params() const;

    QDateEdit *DatumPlatby() const { return m_datumPlatby; }
    QDateEdit *Od() const { return m_od; }
    QDateEdit *Do() const { return m_do; }
    QComboBox *Kategorie() const { return m_kategorie; }
    QComboBox *Skupina() const { return m_skupina; }
    QComboBox *Zdroj() const { return m_zdroj; }
    QComboBox *Zpusob() const { return m_zpusob; }
    QComboBox *Druh() const { return m_druh; }
    QTabWidget *Pages() const { return m_pages; }
    QLineEdit *Podnik() const { return m_podnik; }
    QLineEdit *Obdobi() const { return m_obdobi; }
    QLineEdit *MzdovaSlozka() const { return m_slozka; }
    QComboBox *TypExportu() const { return m_typ; }
    QLineEdit *CisloPodniku() const { return m_cislo; }
    QLineEdit *PocetDnu() const { return m_dny; }
    QString StatusText() const;

private:
    void Fill(QComboBox *box, const QString &statement, const QString &textField,
              const QString &idField);
    void SetBusy(bool busy, const QString &text = {});
    void Progress(const QString &text, int done, int total);
    TSrazky::TProgress ProgressSink();
    TSrazky Logic() const;
    // The format of the page shown; none on "Rast" without a type.
    std::optional<TSrazkyExport::TFormat> Format() const;
    TSrazkyExport::TPage Page() const;
    // The save dialog for the payroll file; empty when cancelled.
    QString ChooseTarget(TSrazkyExport::TFormat format) const;

    TContext m_context;
    QDateEdit *m_datumPlatby = nullptr;
    QDateEdit *m_od = nullptr;
    QDateEdit *m_do = nullptr;
    QComboBox *m_kategorie = nullptr;
    QComboBox *m_skupina = nullptr;
    QComboBox *m_zdroj = nullptr;
    QComboBox *m_zpusob = nullptr;
    QComboBox *m_druh = nullptr;
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_podnik = nullptr;
    QLineEdit *m_obdobi = nullptr;
    QLineEdit *m_slozka = nullptr;
    QComboBox *m_typ = nullptr;
    QLineEdit *m_cislo = nullptr;
    QLineEdit *m_dny = nullptr;
    QPushButton *m_tisk = nullptr;
    QPushButton *m_zapsat = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_zavrit = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    bool m_busy = false;
};
