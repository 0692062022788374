#include "base/TWebCredentials.h"

#include <QSet>
#include <QTest>

#include <argon2.h>
#include <cmath>

using namespace Qt::StringLiterals;

// Web passwords as hashes, new passwords for the access sheet, the passwords a boarder may choose
// and the folded form log-in names are compared in.
class TstWebCredentials : public QObject
{
    Q_OBJECT

private:
    // A hash as an older program with a lower cost would have stored it.
    static QString CheapHash(const QString &password)
    {
        const QByteArray bytes = password.toUtf8();
        char encoded[128];
        const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        if (argon2id_hash_encoded(1, 4096, 1, bytes.constData(), size_t(bytes.size()), salt,
                                  sizeof salt, 32, encoded, sizeof encoded)
            != ARGON2_OK)
            return {};
        return QString::fromLatin1(encoded);
    }

private slots:
    // Twelve characters of the alphabet, none a reader mistakes for another, all of it used.
    void generatedPasswords()
    {
        const QString alphabet = TWebCredentials::Alphabet();
        for (const QChar c : u"0Oo1lIiB8CKPSUVWXZ"_s)
            QVERIFY2(!alphabet.contains(c), qPrintable(QString(c)));
        QCOMPARE(QSet<QChar>(alphabet.cbegin(), alphabet.cend()).size(), alphabet.size());
        // At least 60 bits.
        QVERIFY(TWebCredentials::GeneratedLength * std::log2(double(alphabet.size())) >= 60);

        QSet<QString> seen;
        QSet<QChar> used;
        for (int i = 0; i < 2000; ++i) {
            const QString password = TWebCredentials::GeneratePassword();
            QCOMPARE(password.size(), TWebCredentials::GeneratedLength);
            for (const QChar c : password) {
                QVERIFY2(alphabet.contains(c), qPrintable(password));
                used.insert(c);
            }
            seen.insert(password);
        }
        QCOMPARE(seen.size(), 2000);
        QCOMPARE(used.size(), alphabet.size());
    }

    // The encoded Argon2id form with its cost and a salt of its own; the password itself appears
    // nowhere in it, and a plain value stored by an older program matches nothing.
    void hashAndVerify()
    {
        const QString password = u"Kvetak-12 ř"_s;
        const QString hash = TWebCredentials::Hash(password);
        QVERIFY2(hash.startsWith(u"$argon2id$v=19$m=%1,t=%2,p=%3$"_s.arg(TWebCredentials::MemoryKiB)
                                     .arg(TWebCredentials::TimeCost)
                                     .arg(TWebCredentials::Lanes)),
                 qPrintable(hash));
        QVERIFY(!hash.contains(password));
        QVERIFY(TWebCredentials::IsHash(hash));
        QVERIFY(!TWebCredentials::NeedsRehash(hash));
        QVERIFY(TWebCredentials::Hash(password) != hash);
        QVERIFY(TWebCredentials::Verify(hash, password));
        QVERIFY(!TWebCredentials::Verify(hash, u"Kvetak-12 r"_s));
        QVERIFY(!TWebCredentials::Verify(hash, QString()));
        // The same letters typed decomposed.
        QVERIFY(TWebCredentials::Verify(hash, u"Kvetak-12 r\u030C"_s));

        QVERIFY(!TWebCredentials::IsHash(u"tajne"_s));
        QVERIFY(!TWebCredentials::Verify(u"tajne"_s, u"tajne"_s));
        QVERIFY(!TWebCredentials::Verify(QString(), QString()));
    }

    // A hash of a lower cost still serves and is marked for replacing; one asking for a cost
    // beyond reason is no hash here (a planted value must not tie up a server).
    void storedCost()
    {
        const QString cheap = CheapHash(u"heslo1"_s);
        QVERIFY(TWebCredentials::IsHash(cheap));
        QVERIFY(TWebCredentials::NeedsRehash(cheap));
        QVERIFY(TWebCredentials::Verify(cheap, u"heslo1"_s));
        QString greedy = cheap;
        greedy.replace(u"m=4096,t=1"_s, u"m=4194304,t=1"_s);
        QVERIFY(!TWebCredentials::IsHash(greedy));
        QVERIFY(!TWebCredentials::Verify(greedy, u"heslo1"_s));
    }

    void chosenPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("ten characters") << u"abcdefghij"_s << QString();
        QTest::newRow("nine") << u"abcdefghi"_s << u"alespoň 10 znaků"_s;
        QTest::newRow("ten letters with accents, decomposed")
            << u"e\u0301e\u0301e\u0301e\u0301e\u0301"_s << u"alespoň 10 znaků"_s;
        QTest::newRow("Czech") << u"žluťoučký kůň"_s << QString();
        QTest::newRow("too long") << QString(129, u'x') << u"nejvýše 128 znaků"_s;
        QTest::newRow("control character") << u"abcdefghij\t"_s << u"řídicí znaky"_s;
        QTest::newRow("blank at the end") << u"abcdefghij "_s << u"mezerou"_s;
    }

    void chosenPassword()
    {
        QFETCH(QString, password);
        QFETCH(QString, refusal);
        const QString said = TWebCredentials::PasswordRefusal(password);
        if (refusal.isEmpty())
            QCOMPARE(said, QString());
        else
            QVERIFY2(said.contains(refusal), qPrintable(said));
    }

    void foldedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("same");
        QTest::newRow("case") << u"NOVAK123456"_s << u"Novak123456"_s << true;
        QTest::newRow("blanks around") << u"  novak123456 "_s << u"Novak123456"_s << true;
        QTest::newRow("decomposed accent") << u"Nova\u0301k1"_s << u"Novák1"_s << true;
        QTest::newRow("capital with accent") << u"NOVÁK1"_s << u"novák1"_s << true;
        QTest::newRow("accent is a letter") << u"Novak1"_s << u"Novák1"_s << false;
        QTest::newRow("zero-width space") << u"Nov\u200Bak1"_s << u"Novak1"_s << false;
        QTest::newRow("blank inside") << u"Nov ak1"_s << u"Novak1"_s << false;
    }

    void foldedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, same);
        QCOMPARE(TWebCredentials::FoldName(typed) == TWebCredentials::FoldName(stored), same);
    }
};

QTEST_GUILESS_MAIN(TstWebCredentials)
#include "tst_webcredentials.moc"
