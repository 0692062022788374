/*
 * Checks how TRightsManager reads a rights text, where code n is granted when the text's n-th
 * character is '1' and codes outside 1..45 are never granted. It covers plain, padded, empty,
 * scrambled and unreadable texts, and the cached answer. It also checks that SetRights drops
 * earlier answers and that RightsCatalogue holds 42 distinct codes.
 */
#include "users/RightsCatalogue.h"
#include "users/TRightsManager.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The older scrambled form of a rights text, built the way the unscrambling reads it back.
QString Scramble(const QString &rights, qint64 key)
{
    // Reads the text as a binary number, so leading zeros are dropped. Every scrambled text in
    // these tests begins with '1', which keeps its full length.
    const QString hex = QString::number(rights.toULongLong(nullptr, 2), 16).toUpper();
    // The first part depends only on the starting key.
    QStringList parts{QString::number(key * 63, 16).toUpper()};
    for (const QChar c : hex) {
        // The key grows by each hex digit's character code, so each part depends on every digit
        // before it.
        parts << QString::number(key * c.unicode() - 32 + key / 2, 16).toUpper();
        key += c.unicode();
    }
    // 'O' is never produced by the uppercase hex parts, so it can serve as the separator.
    QString text = parts.join(u'O');
    std::reverse(text.begin(), text.end());
    return text;
}

} // namespace

class TstRightsManager : public QObject
{
    Q_OBJECT

private slots:
    void hasRight_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("granted");
        // Forty-five ones grant every valid code, so codes 0 and 46 can only fail because they are
        // out of range.
        const QString all = QString(45, u'1');
        QTest::newRow("code 0") << all << 0 << false;
        QTest::newRow("code 46") << all << 46 << false;
        QTest::newRow("code 45") << all << 45 << true;
        // Code 3 reads the third character of "101", which is '1'. A text shorter than 45
        // characters is padded with zeros, so code 4 is refused.
        QTest::newRow("short text pads with 0") << u"101"_s << 3 << true;
        QTest::newRow("past a short text") << u"101"_s << 4 << false;
        QTest::newRow("none") << QString() << 1 << false;
        // In "1011…", code 3 is the third character ('1') and code 2 is the second ('0').
        QTest::newRow("scrambled") << Scramble(u"1011"_s + QString(41, u'0'), 777) << 3 << true;
        QTest::newRow("scrambled, not granted") << Scramble(u"1011"_s + QString(41, u'0'), 777) << 2 << false;
        QTest::newRow("unreadable") << u"xyz"_s << 1 << false;
    }

    void hasRight()
    {
        QFETCH(QString, rights);
        QFETCH(int, code);
        QFETCH(bool, granted);
        TRightsManager manager;
        manager.SetRights(rights);
        QCOMPARE(manager.HasRight(code), granted);
        // The cached answer is the same.
        QCOMPARE(manager.HasRight(code), granted);
    }

    // HasRight(5) is asked before any rights are set. If SetRights kept that false answer, the
    // next check would fail.
    void setRightsClearsTheCache()
    {
        TRightsManager manager;
        QVERIFY(!manager.HasRight(5));
        manager.SetRights(QString(45, u'1'));
        QVERIFY(manager.HasRight(5));
        QCOMPARE(manager.UserId(), quint16(0));
    }

    void decodeRights()
    {
        // Short texts are padded with zeros to 45 characters; longer texts are kept whole.
        QCOMPARE(TRightsManager::NormalizeRights(u"11"_s), u"11"_s + QString(43, u'0'));
        QCOMPARE(TRightsManager::NormalizeRights(QString(50, u'1')), QString(50, u'1'));
        const QString rights = u"1"_s + QString(20, u'0') + u"1101"_s + QString(20, u'1');
        QCOMPARE(TRightsManager::DecodeRights(Scramble(rights, 5000)), rights);
        // A key below 500 cannot be right.
        QCOMPARE(TRightsManager::DecodeRights(Scramble(rights, 100)), u"<Error Decrypting>"_s);
    }

    void catalogue()
    {
        // Codes 43 to 45 have no catalogue entry.
        QCOMPARE(RightsCatalogue().size(), 42);
        QSet<int> codes;
        for (const TRightEntry &entry : RightsCatalogue())
            codes.insert(entry.code);
        QCOMPARE(codes.size(), 42);
        QVERIFY(!codes.contains(43) && !codes.contains(44) && !codes.contains(45));
    }
};

QTEST_GUILESS_MAIN(TstRightsManager)
#include "tst_rightsmanager.moc"
