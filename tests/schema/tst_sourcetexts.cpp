/*
 * Reads every file under src, tools and mainset as UTF-8 and passes each line to Misspellings.
 * Each hit is collected as file name, line number and found text, and the case fails with the
 * whole list.
 */
#include "FittingTexts.h"
#include "TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

// The misspellings operators once found stay out of every text the program and its command
// tool carry: sources, stored statements and texts.
class TstSourceTexts : public QObject
{
    Q_OBJECT

private slots:
    void noKnownMisspelling()
    {
        QStringList faults;
        int files = 0;
        for (const QString &folder : {u"/src"_s, u"/tools"_s, u"/mainset"_s}) {
            QDirIterator it(TestPath(SOURCE_DIR) + folder, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                ++files;
                const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
                // i + 1 turns the list index into a line number counted from 1.
                for (qsizetype i = 0; i < lines.size(); ++i)
                    for (const QString &found : Misspellings(lines.at(i)))
                        faults
                            << u"%1:%2: %3"_s.arg(QFileInfo(path).fileName()).arg(i + 1).arg(found);
            }
        }
        // More than 500 files proves SOURCE_DIR pointed at the sources; an empty scan would
        // otherwise pass.
        QVERIFY(files > 500);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TstSourceTexts)
#include "tst_sourcetexts.moc"
