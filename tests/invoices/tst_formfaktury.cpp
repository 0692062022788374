#include "FittingTexts.h"
#include "InvoiceFixture.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "WhenReady.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "invoices/TFakturace.h"
#include "invoices/TFormFaktury.h"
#include "invoices/TFormFakturyUdaje.h"
#include "reports/TPreviewForm.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace InvoiceFixture;

// The windows "Faktury" and "Údaje faktury" as an operator uses them.
class TstFormFaktury : public QObject
{
    Q_OBJECT

private:
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    TFakturyContext Context(const QSet<int> &denied = {}) const
    {
        TFakturyContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.localSetFile = m_dir.filePath(u"LocalSet.dat"_s);
        context.hasRight = [denied](int right) { return !denied.contains(right); };
        context.userId = [] { return 5; };
        context.userName = [] { return u"Správce"_s; };
        context.postingDate = QDate(2026, 4, 2);
        return context;
    }

    static void Screenshot(QWidget &widget, const QString &name)
    {
        QDir().mkpath(u"screenshots"_s);
        QVERIFY(widget.grab().save(u"screenshots/"_s + name + u".png"_s));
        QVERIFY2(ClippedTexts(&widget).isEmpty(), qPrintable(ClippedTexts(&widget).join(u"; "_s)));
        QVERIFY2(MisspelledTexts(&widget).isEmpty(),
                 qPrintable(MisspelledTexts(&widget).join(u"; "_s)));
    }

    // Fills the dialog for the payer's March invoice.
    static void FillMarch(TFormFakturyUdaje &dialog, const QString &payer)
    {
        dialog.PayerField()->setCurrentIndex(dialog.PayerField()->findText(payer));
        dialog.FromField()->setDate(QDate(2026, 3, 1));
        dialog.ToField()->setDate(QDate(2026, 3, 31));
        dialog.HeaderField()->setText(u"Stravné za březen 2026"_s);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
    }
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }
    void init() { QVERIFY(Load()); }

    // The dialog offers the next number and the firms; saving stores the invoice under it.
    void newInvoiceDialog()
    {
        TFormFakturyUdaje dialog(Context(), 0);
        QCOMPARE(dialog.windowTitle(), u"Údaje faktury"_s);
        QCOMPARE(dialog.NumberField()->text(), dialog.OfferedNumber());
        QCOMPARE(dialog.VarSymbolField()->text(), dialog.OfferedNumber());
        QCOMPARE(dialog.IssuerField()->count(), 2);
        QCOMPARE(dialog.PayerField()->count(), 2);
        QCOMPARE(dialog.PayerField()->itemText(0), u"Strojírny O'Brien a.s."_s);
        QVERIFY(dialog.PayerField()->findText(u"Základní škola Lipová"_s) >= 0);
        FillMarch(dialog, u"Strojírny O'Brien a.s."_s);
        // The empty item first: every category.
        QCOMPARE(dialog.CategoryField()->itemText(0), QString());
        QCOMPARE(dialog.CategoryField()->count(), 3);
        dialog.CategoryField()->setCurrentIndex(dialog.CategoryField()->findText(u"Zaměstnanci"_s));
        dialog.show();
        Screenshot(dialog, u"udajefaktury"_s);
        QVERIFY(dialog.SaveChanges());
        QVERIFY(dialog.SavedId() > 0);
        QCOMPARE(Text(FormatSql(u"SELECT CONCAT(FakturaCislo, '|', FirmaPlatce_Id, '|', "
                                "KategorieID, '|', DatumOd, '|', Zahlavi) FROM tfaktury "
                                "WHERE Faktury_Id = %0:d"_s,
                                {dialog.SavedId()})),
                 dialog.OfferedNumber() + u"|3|2|2026-03-01|Stravné za březen 2026"_s);
        dialog.accept();
        // The texts are offered to the next invoice.
        TFormFakturyUdaje next(Context(), 0);
        QCOMPARE(next.HeaderField()->text(), u"Stravné za březen 2026"_s);
    }

    // A refused save keeps the dialog open with nothing written; closing saves nothing.
    void refusedAndCancelled()
    {
        TFormFakturyUdaje dialog(Context(), 0);
        dialog.PayerField()->setCurrentIndex(-1);
        {
            TDialogScript script;
            script.Expect(u"Vyberte odběratele."_s, u"Ok"_s);
            QVERIFY(!dialog.SaveChanges());
            QVERIFY(script.Done());
        }
        FillMarch(dialog, u"Základní škola Lipová"_s);
        dialog.ToField()->setDate(QDate(2026, 2, 1));
        {
            TDialogScript script;
            script.Expect(u"Období od nesmí být po období do."_s, u"Ok"_s);
            QVERIFY(!dialog.SaveChanges());
            QVERIFY(script.Done());
        }
        const QString counter
            = Text(u"SELECT IFNULL(MAX(FakturaCounter), 'NULL') FROM tnastaveni"_s);
        dialog.reject();
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tfaktury"_s), u"0"_s);
        // A cancelled dialog takes no number.
        QCOMPARE(Text(u"SELECT IFNULL(MAX(FakturaCounter), 'NULL') FROM tnastaveni"_s), counter);
        QCOMPARE(TFormFakturyUdaje(Context(), 0).OfferedNumber(), dialog.OfferedNumber());
    }

    // The list, posting twice and deleting through the window's commands.
    void listPostAndDelete()
    {
        TFakturace store(m_db.MainSetFile(), m_dir.filePath(u"LocalSet.dat"_s));
        TFakturace::TFaktura f = store.NewInvoice(QDate(2026, 4, 1));
        f.vystavitelId = kIssuer;
        f.platceId = kSchool;
        f.od = QDate(2026, 3, 1);
        f.do_ = QDate(2026, 3, 31);
        const auto first = store.Save(f, f.cislo);
        QVERIFY(first.ok);

        TFormFaktury window(Context());
        // A new invoice saved through the dialog is current in the re-read list.
        int savedId = 0;
        window.editInvoice = [&](int id) {
            TFormFakturyUdaje dialog(Context(), id);
            FillMarch(dialog, u"Strojírny O'Brien a.s."_s);
            savedId = dialog.SaveChanges() ? dialog.SavedId() : 0;
            return savedId;
        };
        window.Load(first.id);
        QCOMPARE(window.CurrentId(), first.id);
        window.Action(u"Založit novou fakturu"_s)->trigger();
        QCOMPARE(window.RowCount(), 2);
        QCOMPARE(window.CurrentId(), savedId);
        QAbstractItemModel *model = window.List()->model();
        QStringList headings;
        for (int column = 0; column < model->columnCount(); ++column)
            headings << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headings,
                 (QStringList{u"Číslo"_s, u"Splatnost"_s, u"Vystavení"_s, u"Plnění"_s, u"Plátce"_s,
                              u"Platba"_s, u"Stav"_s, u"Fakturováno"_s, u"Zaúčtováno"_s}));
        QCOMPARE(model->index(1, 4).data().toString(), u"Strojírny O'Brien a.s."_s);
        window.resize(900, 400);
        window.show();
        Screenshot(window, u"faktury"_s);

        const QString number = window.CurrentNumber();
        {
            TDialogScript script;
            script.Expect(u"Skutečně provést zaúčtování faktury číslo "_s + number, u"Ano"_s);
            script.Expect(u"Faktura číslo "_s + number + u" byla zaúčtována."_s, u"Ok"_s);
            window.Action(u"Zaúčtovat fakturu"_s)->trigger();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(Text(FormatSql(u"SELECT CONCAT(COUNT(*), '|', MIN(DatumPlatby), '|', MIN(U_id)) "
                                "FROM tplatby WHERE Faktura_Id = %0:d"_s,
                                {savedId})),
                 u"4|2026-04-02|5"_s);
        const QString posted = u"Faktura číslo "_s + number
                               + u" je zaúčtována, nelze ji změnit ani smazat. Opravte ji "
                                 "opravným daňovým dokladem."_s;
        {
            // Posted again, deleted, edited or cancelled: refused, the payments stay.
            TDialogScript script;
            script.Expect(u"Skutečně provést zaúčtování"_s, u"Ano"_s);
            script.Expect(u"Faktura číslo "_s + number + u" byla již zaúčtována."_s, u"Ok"_s);
            window.Action(u"Zaúčtovat fakturu"_s)->trigger();
            script.Expect(u"Opravdu smazat vybranou fakturu ?"_s, u"Ano"_s);
            script.Expect(posted, u"Ok"_s);
            window.Action(u"Smazat fakturu"_s)->trigger();
            script.Expect(posted, u"Ok"_s);
            window.Action(u"Opravit fakturu"_s)->trigger();
            script.Expect(u"Stornovat fakturu číslo "_s + number + u" ?"_s, u"Ano"_s);
            script.Expect(u"Zaúčtovanou fakturu číslo "_s + number
                              + u" nelze stornovat. Opravte ji opravným daňovým dokladem."_s,
                          u"Ok"_s);
            window.Action(u"Stornovat fakturu"_s)->trigger();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(window.RowCount(), 2);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby WHERE Faktura_Id > 0"_s), u"4"_s);
        {
            TDialogScript script;
            script.Expect(u"Vystavit k faktuře číslo "_s + number
                              + u" opravný daňový doklad a vrátit její zaúčtované platby ?"_s,
                          u"Ano"_s);
            script.Expect(u"Opravný daňový doklad číslo "_s, u"Ok"_s);
            window.Action(u"Opravný doklad"_s)->trigger();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(Text(u"SELECT SUM(Castka) FROM tplatby WHERE Faktura_Id > 0"_s), u"0"_s);
        // The list: state, invoiced and posted amounts of the school's issued invoice, the
        // posted one and its credit note.
        QCOMPARE(window.RowCount(), 3);
        QStringList states;
        for (int row = 0; row < window.RowCount(); ++row)
            states << QStringList{model->index(row, 6).data().toString(),
                                  model->index(row, 7).data().toString(),
                                  model->index(row, 8).data().toString()}
                          .join(u'|');
        QCOMPARE(states, (QStringList{u"vystavená|145,05|0,00"_s, u"zaúčtovaná|249,00|149,00"_s,
                                      u"opravný doklad|-249,00|-149,00"_s}));
        // The issued, unposted invoice may be cancelled.
        window.Load(first.id);
        {
            TDialogScript script;
            script.Expect(u"Stornovat fakturu číslo "_s, u"Ano"_s);
            script.Expect(u"Faktura číslo "_s + first.cislo + u" byla stornována."_s, u"Ok"_s);
            window.Action(u"Stornovat fakturu"_s)->trigger();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(model->index(0, 6).data().toString(), u"stornovaná"_s);
    }

    // Without the rights the commands are off.
    void rights()
    {
        QVERIFY(TFakturace(m_db.MainSetFile(), m_dir.filePath(u"x.dat"_s))
                    .Save([] {
                        TFakturace::TFaktura f;
                        f.vystavitelId = kIssuer;
                        f.platceId = kSchool;
                        f.od = QDate(2026, 3, 1);
                        f.do_ = QDate(2026, 3, 31);
                        return f;
                    }())
                    .ok);
        TFormFaktury window(Context({24, 26, 27}));
        window.Load();
        QVERIFY(!window.Action(u"Založit novou fakturu"_s)->isEnabled());
        QVERIFY(window.Action(u"Opravit fakturu"_s)->isEnabled());
        QVERIFY(!window.Action(u"Smazat fakturu"_s)->isEnabled());
        QVERIFY(!window.Action(u"Zaúčtovat fakturu"_s)->isEnabled());
        QVERIFY(window.Action(u"Tisk faktury"_s)->isEnabled());
    }

    // "Tisk faktury" opens the preview titled with the invoice's number.
    void printPreview()
    {
        TFakturace store(m_db.MainSetFile(), m_dir.filePath(u"LocalSet.dat"_s));
        TFakturace::TFaktura f = store.NewInvoice(QDate(2026, 4, 1));
        f.vystavitelId = kIssuer;
        f.platceId = kEmployer;
        f.od = QDate(2026, 3, 1);
        f.do_ = QDate(2026, 3, 31);
        const auto saved = store.Save(f, f.cislo);
        QVERIFY(saved.ok);
        TFormFaktury window(Context());
        window.Load(saved.id);
        QString caption;
        int pages = 0;
        WhenReady(
            this, [] { return qobject_cast<TPreviewForm *>(QApplication::activeModalWidget()); },
            [&] {
                auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
                caption = preview->windowTitle();
                pages = int(preview->Report().pages.size());
                preview->resize(900, 1000);
                Screenshot(*preview, u"nahledfaktury"_s);
                preview->reject();
            });
        window.Action(u"Tisk faktury"_s)->trigger();
        QCOMPARE(caption, u"Faktura - daňový doklad "_s + saved.cislo);
        QCOMPARE(pages, 2);
    }

private:
    QTemporaryDir m_dir;
    TProgramDatabase m_db{u"formfaktury"_s};
};

QTEST_MAIN(TstFormFaktury)
#include "tst_formfaktury.moc"
