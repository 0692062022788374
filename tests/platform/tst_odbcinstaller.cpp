/*
 * Exercises OdbcInstaller through a user odbc.ini kept in a temporary directory. initTestCase
 * points ODBCINI at that file and sets the user-only scope before any other slot runs. The other
 * slots then list drivers, write a data source, read it back, overwrite it, remove it, and check
 * that bad names are refused. Values are written under keys such as User and Password but read
 * back as UID and PWD.
 */
#include "platform/OdbcInstaller.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Data sources written, read and removed through the real unixODBC installer library, in a user
// odbc.ini of the test's own.
class TstOdbcInstaller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(u"odbc.ini"_s);
        // Must be set before any OdbcInstaller call, so that the installer library resolves the
        // user odbc.ini to the test's own file.
        qputenv("ODBCINI", QFile::encodeName(m_ini));
        OdbcInstaller::SetScope(OdbcInstaller::TScope::UserOnly);
    }

    void driversAndDefault()
    {
        // Passes only on a machine where the MariaDB Unicode driver is installed and is also the
        // installer's default driver.
        QVERIFY(OdbcInstaller::Drivers().contains(u"MariaDB Unicode"_s));
        QCOMPARE(OdbcInstaller::DefaultDriver(), u"MariaDB Unicode"_s);
    }

    void writeReadRemove()
    {
        QVERIFY2(OdbcInstaller::WriteDataSource(u"jidelna"_s, u"MariaDB Unicode"_s,
                                                {{u"Description"_s, u"Stravovaci system Velimo"_s},
                                                 {u"Server"_s, u"localhost"_s},
                                                 {u"Database"_s, u"velimo"_s},
                                                 {u"User"_s, u"root"_s},
                                                 {u"Password"_s, u"tajné"_s},
                                                 {u"Option"_s, u"3"_s},
                                                 {u"Port"_s, QString()}}),
                 qPrintable(OdbcInstaller::LastError()));
        const QMap<QString, QString> sources = OdbcInstaller::DataSources();
        QVERIFY(sources.contains(u"jidelna"_s));
        QCOMPARE(sources.value(u"jidelna"_s), u"MariaDB Unicode"_s);
        QCOMPARE(OdbcInstaller::Setting(u"jidelna"_s, u"SERVER"_s), u"localhost"_s);
        QCOMPARE(OdbcInstaller::Setting(u"jidelna"_s, u"UID"_s), u"root"_s);
        QCOMPARE(OdbcInstaller::Setting(u"jidelna"_s, u"PWD"_s), u"tajné"_s);
        // Port was written with a null QString and reads back empty, and the write above still
        // succeeded.
        QCOMPARE(OdbcInstaller::Setting(u"jidelna"_s, u"PORT"_s), QString());

        // Changing it keeps one entry.
        QVERIFY(OdbcInstaller::WriteDataSource(u"jidelna"_s, u"MariaDB Unicode"_s, {{u"Server"_s, u"db.skola"_s}}));
        // Writing again under the same name replaces the section rather than adding a second data
        // source of that name.
        QCOMPARE(OdbcInstaller::DataSources().keys().count(u"jidelna"_s), 1);
        QCOMPARE(OdbcInstaller::Setting(u"jidelna"_s, u"SERVER"_s), u"db.skola"_s);

        QVERIFY(OdbcInstaller::RemoveDataSource(u"jidelna"_s));
        QVERIFY(!OdbcInstaller::DataSources().contains(u"jidelna"_s));
        // Removing a name that no longer exists fails and leaves a message in LastError.
        QVERIFY(!OdbcInstaller::RemoveDataSource(u"jidelna"_s));
        QVERIFY(!OdbcInstaller::LastError().isEmpty());
    }

    void refusesBadNames()
    {
        QVERIFY(!OdbcInstaller::WriteDataSource(u"  "_s, u"MariaDB Unicode"_s, {}));
        // A ']' inside the name would end an ini section header, so the write is refused.
        QVERIFY(!OdbcInstaller::WriteDataSource(u"a]b"_s, u"MariaDB Unicode"_s, {}));
    }

private:
    QTemporaryDir m_dir;
    QString m_ini;
};

QTEST_GUILESS_MAIN(TstOdbcInstaller)
#include "tst_odbcinstaller.moc"
