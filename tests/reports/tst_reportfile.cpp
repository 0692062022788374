/*
 * Tests saving a built report to a file and reading it back. A small report is saved to a
 * temporary directory and opened again, and its model text and version text must come back
 * unchanged. Copies of the saved bytes are then damaged by truncating, chopping, overwriting a
 * count or appending bytes. Open must refuse each copy with its file message and leave the report
 * it was given as it was.
 */
#include "reports/TReportEngine.h"
#include "reports/TReportFile.h"
#include "reports/TReportFonts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// A single text column and two rows give a report with real content. The fixed printed time keeps
// its model text the same on every run.
TBuiltReport SmallReport()
{
    TReportDefinition definition;
    definition.title = u"T"_s;
    TReportPart part;
    part.dataSet = u"rows"_s;
    TReportColumn name;
    name.heading = u"Jméno"_s;
    name.field = u"jmeno"_s;
    part.columns << name;
    definition.parts << part;
    QHash<QString, TReportDataSet> sets{
        {u"rows"_s, TReportDataSet{{u"jmeno"_s}, {{u"Nováková"_s}, {u"Šťastný"_s}}}}};
    TReportTexts texts;
    texts.printed = QDateTime(QDate(2024, 4, 2), QTime(10, 15));
    return TReportEngine::Build(definition, sets, texts);
}

// The saved bytes start with the magic, the version and the title "T" (a 32-bit length and two
// bytes); the page count follows.
constexpr int PageCountAt = 4 + 4 + 4 + 2;

// Writes the count big-endian over four bytes at the offset, in the copy it returns.
QByteArray WithCount(QByteArray bytes, int at, quint32 count)
{
    qToBigEndian(count, bytes.data() + at);
    return bytes;
}

} // namespace

class TstReportFile : public QObject
{
    Q_OBJECT

private slots:
    // The registration result is not checked here. Layout only has to match between the save and
    // the read.
    void initTestCase() { TReportFonts::Register(); }

    void savedReportReadsBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"a.qrp"_s);
        const TBuiltReport report = SmallReport();
        TReportTexts texts;
        texts.version = u"Velimo - stravné (1.0.0.0)"_s;
        QCOMPARE(TReportFile::Save(file, report, texts), QString());
        TBuiltReport read;
        TReportTexts readTexts;
        QCOMPARE(TReportFile::Open(file, read, readTexts), QString());
        QCOMPARE(read.ModelText(), report.ModelText());
        QCOMPARE(readTexts.version, texts.version);
    }

    // A damaged or crafted file is refused with the operator's message and changes nothing;
    // a huge count must not make the reader allocate for it.
    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("countAt");
        QTest::addColumn<quint32>("count");
        QTest::addColumn<QByteArray>("tail");
        // A positive cut truncates the file to that length, a negative cut drops that many bytes
        // from the end, and 0 keeps the full file. Eight bytes keep only the magic and the
        // version.
        QTest::newRow("cut after the header") << 8 << -1 << 0u << QByteArray();
        QTest::newRow("cut in the pages") << PageCountAt + 10 << -1 << 0u << QByteArray();
        QTest::newRow("cut before the texts' end") << -2 << -1 << 0u << QByteArray();
        QTest::newRow("pages counted in billions") << 0 << PageCountAt << 0xfffffff0u << QByteArray();
        // PageCountAt + 4 is the count right after the page count, which this row treats as the
        // first page's item count.
        QTest::newRow("items of the first page in billions")
            << 0 << PageCountAt + 4 << 0xfffffff0u << QByteArray();
        QTest::newRow("bytes after the end") << 0 << -1 << 0u << QByteArray("xyz");
    }

    void damagedFilesAreRefused()
    {
        QFETCH(int, cut);
        QFETCH(int, countAt);
        QFETCH(quint32, count);
        QFETCH(QByteArray, tail);
        QTemporaryDir dir;
        const QString good = dir.filePath(u"good.qrp"_s);
        QCOMPARE(TReportFile::Save(good, SmallReport(), TReportTexts{}), QString());
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        if (cut > 0)
            bytes.truncate(cut);
        else if (cut < 0)
            bytes.chop(-cut);
        if (countAt >= 0)
            bytes = WithCount(bytes, countAt, count);
        bytes += tail;
        const QString bad = dir.filePath(u"bad.qrp"_s);
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();

        TBuiltReport report = SmallReport();
        const QString before = report.ModelText();
        TReportTexts texts;
        // The refusal message names the file path.
        QCOMPARE(TReportFile::Open(bad, report, texts),
                 u"Soubor %1 není uložená sestava tohoto programu."_s.arg(bad));
        // On failure the report passed in must still hold its earlier content.
        QCOMPARE(report.ModelText(), before);
    }
};

QTEST_MAIN(TstReportFile)
#include "tst_reportfile.moc"
