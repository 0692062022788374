/*
 * Data-driven tests for prefix matching. StartsWithTyped is checked against pairs of a value and
 * typed text. FirstStartingWithTyped is checked against a fixed four-item list that it reaches
 * only through an index callback. The rows show that case is ignored across Czech capitals,
 * accents still count, a combining caron matches its precomposed letter, and empty typed text
 * matches anything.
 */
#include "base/PrefixSearch.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The grids' find-as-you-type rule.
class TstPrefixSearch : public QObject
{
    Q_OBJECT

private slots:
    void matches_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same case") << u"Novák"_s << u"Nov"_s << true;
        QTest::newRow("lower typed") << u"Novák"_s << u"nová"_s << true;
        QTest::newRow("Czech capitals") << u"ŘEZNÍČEK"_s << u"řezníč"_s << true;
        QTest::newRow("Czech small in value") << u"čermák"_s << u"ČER"_s << true;
        // A plain c does not match Č: only case is folded, not the accent.
        QTest::newRow("accents count") << u"Čermák"_s << u"cer"_s << false;
        // C followed by a combining caron (U+030C) is expected to match the precomposed Č in the
        // value.
        QTest::newRow("decomposed typing") << u"Čermák"_s << u"C\u030Cer"_s << true;
        QTest::newRow("longer than the value") << u"Nov"_s << u"Novák"_s << false;
        // A null typed string counts as a prefix of every value.
        QTest::newRow("empty typed") << u"Novák"_s << QString() << true;
        QTest::newRow("digits") << u"00123"_s << u"001"_s << true;
    }

    void matches()
    {
        QFETCH(QString, value);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(StartsWithTyped(value, typed), matches);
    }

    void firstMatch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        // Expected rows are 0-based indices into the list below. "n" hits Nejedlý at 1 before
        // Novák, "nov" narrows to Novák at 2, and -1 means no item starts with the text.
        QTest::newRow("first of several") << u"n"_s << 1;
        QTest::newRow("narrowed") << u"nov"_s << 2;
        QTest::newRow("case ignored") << u"ŠÍMA"_s << 3;
        QTest::newRow("none") << u"x"_s << -1;
    }

    void firstMatch()
    {
        QFETCH(QString, typed);
        QFETCH(int, row);
        const QStringList values{u"Adam"_s, u"Nejedlý"_s, u"Novák"_s, u"Šíma"_s};
        // The count and a lambda stand in for a container, so the search can walk any row source
        // by index. The expected row is cast to qsizetype so both sides have the same type.
        QCOMPARE(FirstStartingWithTyped(values.size(), [&](qsizetype i) { return values.at(i); },
                                        typed),
                 qsizetype(row));
    }
};

QTEST_GUILESS_MAIN(TstPrefixSearch)
#include "tst_prefixsearch.moc"
