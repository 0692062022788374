#include "GoldenText.h"
#include "reports/TPagePainter.h"
#include "reports/TReportEngine.h"
#include "reports/TReportFonts.h"
#include "reports/forms/PrehledNaroku.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Enough boarders in three groups for two pages, with Czech letters everywhere.
TBuiltReport Fixture()
{
    TReportDataSet set{{u"SkupinaTxt"_s, u"StravJm"_s, u"StravnikVarSymbol"_s, u"Pocet"_s,
                        u"Cena1VcetneDPH"_s, u"KusuC1"_s, u"KusuC1xC1"_s, u"Cena2VcetneDPH"_s,
                        u"KusuC2"_s, u"KusuC2xC2"_s},
                       {}};
    const QStringList groups{u"Dílna"_s, u"Účtárna"_s, u"Kuchyň"_s};
    const QStringList names{u"Žluťoučký Kůň"_s, u"Šťastná Řehořová"_s, u"Ďábelský Ťuk"_s};
    for (int i = 0; i < 60; ++i)
        set.rows << QVector<QVariant>{groups.at(i / 20), u"%1 %2"_s.arg(names.at(i % 3)).arg(i),
                                      u"00%1"_s.arg(1000 + i), 20, 25.5, i % 21,
                                      25.5 * (i % 21), 60, i % 2, 60 * (i % 2)};
    TReportTexts texts;
    texts.dateFrom = u"1.3.2024"_s;
    texts.dateTo = u"31.3.2024"_s;
    texts.printed = QDateTime(QDate(2024, 4, 2), QTime(10, 15, 30));
    texts.version = u"Obrisk 1.0.0.0"_s;
    return TReportEngine::Build(PrehledNaroku(), {{u"Naroky"_s, set}}, texts);
}

QString Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return u"<%1 failed: %2>"_s.arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF's text, line by line, each line's words joined by one blank: the layout's spacing
// varies with the reader, the words and their lines must not.
QString Words(const QString &pdf)
{
    QStringList lines;
    for (const QString &line : Run(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s}).split(u'\n')) {
        const QStringList words = line.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
        if (!words.isEmpty())
            lines << words.join(u' ');
    }
    return lines.join(u'\n') + u'\n';
}

} // namespace

class TstReportPdf : public QObject
{
    Q_OBJECT

private slots:
    void pdfWriterAndPrinterGiveTheSameText()
    {
        const TBuiltReport report = Fixture();
        QCOMPARE(report.pages.size(), 3);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"nároky.pdf"_s);
        // The writer tells the share of the pages written, page by page.
        QList<int> heard;
        QCOMPARE(TPagePainter::WritePdf(report, pdf, [&heard](int percent) { heard << percent; }),
                 QString());
        QCOMPARE(heard, (QList<int>{33, 66, 100}));

        const QString text = Words(pdf);
        const QString difference = CompareGolden(u"prehlednaroku_pdf.txt"_s, text);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        const QString info = Run(u"pdfinfo"_s, {pdf});
        QVERIFY2(info.contains(QRegularExpression(u"Pages:\\s+3\\n"_s)), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(u"Title:\\s+Přehled nároků\\n"_s)),
                 qPrintable(info));

        // Every font embedded, and only the program's own.
        const QStringList fonts = Run(u"pdffonts"_s, {pdf}).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(fonts.size() > 2, qPrintable(fonts.join(u'\n')));
        const qsizetype embColumn = fonts.at(0).indexOf(u"emb"_s);
        for (const QString &font : fonts.mid(2)) {
            QVERIFY2(font.contains(u"LiberationSans"_s), qPrintable(font));
            QCOMPARE(font.mid(embColumn, 3), u"yes"_s);
        }

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString printed = dir.filePath(u"tisk.pdf"_s);
        printer.setOutputFileName(printed);
        QVERIFY(TPagePainter::Print(report, printer));
        QCOMPARE(Words(printed), text);
        QVERIFY(Run(u"pdfinfo"_s, {printed}).contains(QRegularExpression(u"Pages:\\s+3\\n"_s)));
    }

    void unwritableTargetIsReported()
    {
        QTemporaryDir dir;
        // A folder standing where the file should go: the earlier folder stays, the writing
        // says why it failed.
        const QString target = dir.filePath(u"sestava.pdf"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"sestava.pdf"_s));
        const QString message = TPagePainter::WritePdf(Fixture(), target);
        QVERIFY2(message.startsWith(u"Soubor %1 nelze zapsat: "_s.arg(target)), qPrintable(message));
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    }
};

int main(int argc, char **argv)
{
    // No display: the outputs work headless, as the command tool runs them.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TstReportPdf test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportpdf.moc"
