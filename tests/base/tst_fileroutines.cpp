/*
 * Checks the file helpers on real files in a temporary folder: LoadLines must detect encoding and
 * line breaks, and the append, size, write and delete steps run in order on one file, each seeing
 * what the previous step left.
 */
#include "base/FileRoutines.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstFileRoutines : public QObject
{
    Q_OBJECT

private slots:
    void loadLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QStringList czech{u"Příliš"_s, u"kůň"_s};
        QTest::newRow("cp1250 crlf") << QByteArray("P\xF8\xEDli\x9A\r\nk\xF9\xF2\r\n") << czech;
        // The size 24 keeps the zero bytes of the UTF-16 text, where the char-pointer constructor
        // would stop.
        QTest::newRow("utf-16le mark") << QByteArray("\xFF\xFEP\0\x59\x01\xED\0l\0i\0\x61\x01\r\0\n\0k\0\x6F\x01\x48\x01", 24) << czech;
        QTest::newRow("lf, no final break") << QByteArray("a\nb") << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("empty line kept") << QByteArray("a\r\n\r\nb\r\n") << QStringList{u"a"_s, QString(), u"b"_s};
    }

    void loadLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString name = dir.filePath(u"f.txt"_s);
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QStringList read;
        QVERIFY(LoadLines(name, read));
        QCOMPARE(read, lines);
    }

    void wholeFilesAndAppend()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(u"log.txt"_s);
        QCOMPARE(FileSize(name), -1);
        QVERIFY(AppendLine(name, u"první řádek"_s));
        QVERIFY(AppendLine(name, u"druhý"_s));
        QCOMPARE(ReadWholeFile(name), u"první řádek\r\ndruhý\r\n"_s);
        // 20 bytes for 11+2+5+2 characters: each letter, accented ones included, takes one byte,
        // and each appended line ends in CR LF.
        QCOMPARE(FileSize(name), 20);
        QVERIFY(WriteWholeFile(name, u"nový"_s));
        QCOMPARE(FileSize(name), 4);
        // The file is made read-only first, so ForceDelete must remove it anyway.
        QFile::setPermissions(name, QFileDevice::ReadOwner);
        QVERIFY(ForceDelete(name));
        QVERIFY(!QFile::exists(name));
        QVERIFY(!ForceDelete(name));
        QCOMPARE(ReadWholeFile(name), QString());
    }
};

QTEST_MAIN(TstFileRoutines)
#include "tst_fileroutines.moc"
