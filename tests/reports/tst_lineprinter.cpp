/*
 * Prints 120 lines through PrintLines onto an A6 PDF in a temporary directory, then reads the file
 * back to check that it is a PDF and that it spans more than one page.
 */
#include "reports/LinePrinter.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstLinePrinter : public QObject
{
    Q_OBJECT

private slots:
    void printsLinesOverPages()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"lines.pdf"_s);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A6));
        QStringList lines;
        for (int i = 1; i <= 120; ++i)
            lines << u"Řádek %1 účtenky"_s.arg(i);
        QVERIFY(PrintLines(printer, lines, 10));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        QVERIFY(content.startsWith("%PDF"));
        // 120 lines of 10 points do not fit on one A6 page.
        const qsizetype pages = content.count("/Type /Page") - content.count("/Type /Pages");
        QVERIFY2(pages > 1, qPrintable(u"%1 pages"_s.arg(pages)));
    }
};

QTEST_MAIN(TstLinePrinter)
#include "tst_lineprinter.moc"
