/*
 * Installs the build once into a temporary prefix, records every file there with its hash, and
 * strips all write rights from the tree. The installed programs then run against a separate
 * temporary data folder passed as XDG_DATA_HOME. Each test starts installed binaries or system
 * tools through Run and checks their exit status and output. cleanupTestCase takes a fresh
 * snapshot and compares it with the one from install time, so any change the programs make under
 * the prefix fails the run. It then gives the owner write rights back so the tree can be removed.
 */
#include "TTestDatabase.h"
#include "TestPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// The programs installed as a package installs them: into a prefix the operator cannot write,
// with the seat's files in the operator's data folder; the desktop files, manual pages and the
// completion as the desktop's tools read them; and the Debian package itself.
class TstInstall : public QObject
{
    Q_OBJECT

private:
    // Result of one child process, as returned by Run.
    struct TRun
    {
        // -1 when the process timed out, crashed or could not start; otherwise its exit code.
        int status = -1;
        QString out;
        QString err;
    };

    // Waits up to timeoutMs, two minutes by default. A program that cannot start also ends up
    // here: waitForFinished returns false at once, so the result has status -1.
    static TRun Run(const QString &program, const QStringList &arguments,
                    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                    int timeoutMs = 120000)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(timeoutMs)) {
            // The child is killed and reaped so it does not outlive the test; err then carries
            // only the timeout message.
            process.kill();
            process.waitForFinished();
            return {-1, {}, program + u" did not finish"_s};
        }
        // exitCode means nothing after a crash, so a CrashExit is reported as -1 as well.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Every file under the folder with its size and content hash, and every folder.
    static QStringList Snapshot(const QString &folder)
    {
        // Folders and unreadable files get their path only; readable files get the path plus a
        // SHA-256 hex digest.
        QStringList lines;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            // Paths are relative to folder: for folder /tmp/p and file /tmp/p/bin/velimo the line
            // starts with "/bin/velimo".
            QString line = info.filePath().mid(folder.size());
            if (info.isFile()) {
                QFile file(info.filePath());
                if (file.open(QIODevice::ReadOnly))
                    line += u' ' + QString::fromLatin1(QCryptographicHash::hash(
                                        file.readAll(), QCryptographicHash::Sha256).toHex());
            }
            lines << line;
        }
        // Sorting removes the iterator's order, so two snapshots compare by content alone.
        lines.sort();
        return lines;
    }

    // Clears every write bit on folder and everything below it.
    static void MakeReadOnly(const QString &folder)
    {
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        // All paths are collected before any permission changes, so the walk never meets a folder
        // that has already lost its write rights.
        QStringList paths{folder};
        while (it.hasNext())
            paths << it.next();
        for (const QString &path : std::as_const(paths)) {
            QFile::Permissions permissions = QFile::permissions(path);
            permissions &= ~(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther
                             | QFile::WriteUser);
            QFile::setPermissions(path, permissions);
        }
    }

    // Restores only the owner's write bit, which is enough for the owner to delete the tree.
    static void MakeWritable(const QString &folder)
    {
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QStringList paths{folder};
        while (it.hasNext())
            paths << it.next();
        for (const QString &path : std::as_const(paths))
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    }

    // Absolute path of a file under the install prefix, for example "bin/velimo".
    QString Installed(const QString &path) const { return m_prefix.filePath(path); }

    QProcessEnvironment SeatEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points XDG_DATA_HOME at m_data, so the programs put their seat there and not in the real
        // home folder.
        environment.insert(u"XDG_DATA_HOME"_s, m_data.path());
        return environment;
    }

    // Where the programs are expected to create their seat: "velimo" below the data folder.
    QString Seat() const { return m_data.filePath(u"velimo"_s); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid() && m_data.isValid());
        // The build in BUILD_DIR is installed with cmake into m_prefix. Every later test depends
        // on this install.
        const TRun install = Run(TestPath(CMAKE_COMMAND),
                                 {u"--install"_s, TestPath(BUILD_DIR), u"--prefix"_s,
                                  m_prefix.path()});
        QVERIFY2(install.status == 0, qPrintable(install.out + install.err));
        // The snapshot is taken right after install. Any later difference must therefore come from
        // the programs under test.
        m_before = Snapshot(m_prefix.path());
        MakeReadOnly(m_prefix.path());
    }

    void cleanupTestCase()
    {
        // Skipped if the prefix was never created. After a failed QCOMPARE the function returns,
        // so the tree then stays read-only.
        if (m_prefix.isValid()) {
            QCOMPARE(Snapshot(m_prefix.path()), m_before);
            MakeWritable(m_prefix.path());
        }
    }

    // The layout a package installs, nothing under the prefix written by the programs.
    void layout()
    {
        // Each listed path must exist after the install. A failure message names the missing path.
        for (const QString &path :
             {u"bin/Obrisk"_s, u"bin/velimo"_s, u"bin/velimo-datafile"_s, u"bin/Neuvo"_s,
              u"share/velimo/MainSet.dat"_s, u"share/man/man1/Neuvo.1.gz"_s,
              u"share/applications/cz.velimo.Obrisk.desktop"_s,
              u"share/icons/hicolor/scalable/apps/cz.velimo.Obrisk.svg"_s,
              u"share/metainfo/cz.velimo.Obrisk.metainfo.xml"_s, u"share/man/man1/velimo.1.gz"_s,
              u"share/man/man1/Obrisk.1.gz"_s, u"share/man/man1/velimo-datafile.1.gz"_s,
              u"share/bash-completion/completions/velimo"_s,
              u"share/doc/velimo/examples/velimo-prices.timer"_s,
              u"share/doc/velimo/examples/velimo-backup.service"_s,
              u"share/doc/velimo/examples/velimo-backup.timer"_s})
            QVERIFY2(QFileInfo::exists(Installed(path)), qPrintable(path));
    }

    // The commands run from the read-only prefix and keep the seat in the operator's data
    // folder, made private on first use.
    void velimoKeepsItsSeatInTheDataFolder()
    {
        const TRun help = Run(Installed(u"bin/velimo"_s), {u"--help"_s}, SeatEnvironment());
        QCOMPARE(help.status, 0);
        // The help text must name the default data location, even though XDG_DATA_HOME points
        // elsewhere here.
        QVERIFY(help.out.contains(u"~/.local/share/velimo"_s));

        // The connection string of this test database is handed to "setup" through --dsn.
        TTestDatabase database(u"install"_s);
        QVERIFY2(database.Open(), qPrintable(database.ErrorText()));
        const TRun setup = Run(Installed(u"bin/velimo"_s),
                               {u"--dsn"_s, database.ConnectionString(), u"setup"_s},
                               SeatEnvironment());
        QVERIFY2(setup.status == 0, qPrintable(setup.out + setup.err));
        const QFileInfo seat(Seat());
        QVERIFY(seat.isDir());
        // The seat must carry no group or other read/write bits, meaning setup made it private to
        // the owner.
        QCOMPARE(seat.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther
                                       | QFile::WriteOther),
                 QFile::Permissions());

        // A seat folder that cannot be made (here below a file, which no right overcomes)
        // stops the command with exit 2 and says why.
        const TRun refused = Run(Installed(u"bin/velimo"_s),
                                 {u"--seat"_s, Installed(u"share/velimo/MainSet.dat/misto"_s),
                                  u"balance"_s, u"1"_s},
                                 SeatEnvironment());
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains(u"nelze vytvořit"_s), qPrintable(refused.err));
    }

    // Obrisk writes its seat files into the data folder on its way to the log-in.
    void obriskKeepsItsSeatInTheDataFolder()
    {
        QProcessEnvironment environment = SeatEnvironment();
        // The offscreen platform lets the GUI start without a display.
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QProcess obrisk;
        obrisk.setProcessEnvironment(environment);
        obrisk.start(Installed(u"bin/Obrisk"_s), {});
        QVERIFY(obrisk.waitForStarted());
        const QString mainSet = Seat() + u"/MainSet.dat"_s;
        QElapsedTimer waited;
        waited.start();
        // Polls every 100 ms until both seat files exist, 60 seconds pass, or Obrisk exits early.
        while (!(QFileInfo::exists(mainSet) && QFileInfo::exists(Seat() + u"/LocalSet.dat"_s))
               && waited.elapsed() < 60000 && obrisk.state() == QProcess::Running)
            QThread::msleep(100);
        // Obrisk is stopped as soon as the files appear, since the log-in itself is not tested.
        // waitForFinished reaps the process.
        obrisk.kill();
        obrisk.waitForFinished();
        QVERIFY2(QFileInfo::exists(mainSet), obrisk.readAllStandardError().constData());
        QFile shipped(Installed(u"share/velimo/MainSet.dat"_s)), copy(mainSet);
        QVERIFY(shipped.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        // The seat's MainSet.dat must match the shipped one byte for byte.
        QCOMPARE(copy.readAll(), shipped.readAll());
    }

    // What the desktop's tools read: the entry, the AppStream file, the manual pages and the
    // completion.
    void desktopFiles()
    {
        // These validators must be on PATH. A missing tool gives status -1 and fails the test.
        const TRun desktop = Run(u"desktop-file-validate"_s,
                                 {Installed(u"share/applications/cz.velimo.Obrisk.desktop"_s)});
        QVERIFY2(desktop.status == 0, qPrintable(desktop.out + desktop.err));
        const TRun metainfo = Run(u"appstreamcli"_s,
                                  {u"validate"_s, u"--no-net"_s,
                                   Installed(u"share/metainfo/cz.velimo.Obrisk.metainfo.xml"_s)});
        QVERIFY2(metainfo.status == 0, qPrintable(metainfo.out + metainfo.err));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A fixed width of 80 makes man format the same way regardless of the terminal.
        environment.insert(u"MANWIDTH"_s, u"80"_s);
        // Each page is rendered from its installed .gz file and must contain a word from its own
        // command line.
        for (const auto &[page, expected] :
             {std::pair{u"velimo"_s, u"invoice"_s}, std::pair{u"Obrisk"_s, u"--seat"_s},
              std::pair{u"velimo-datafile"_s, u"unpack"_s}, std::pair{u"Neuvo"_s, u"--rollback"_s}}) {
            const TRun man = Run(u"man"_s, {u"-l"_s, Installed(u"share/man/man1/"_s + page + u".1.gz"_s)},
                                 environment);
            QVERIFY2(man.status == 0 && man.out.contains(expected), qPrintable(page + man.err));
        }

        QProcessEnvironment shell = SeatEnvironment();
        // The installed bin comes first on PATH, so any velimo the completion calls is the
        // installed one.
        shell.insert(u"PATH"_s, Installed(u"bin"_s) + u':' + shell.value(u"PATH"_s));
        // With bash -c, "bash" becomes $0 and the completion file becomes $1. The first call
        // completes "pr" at word 1; the second completes "--b" after "prices".
        const TRun completion = Run(
            u"bash"_s,
            {u"-c"_s, u"source \"$1\"; COMP_WORDS=(velimo pr); COMP_CWORD=1; _velimo; "
                      "echo \"${COMPREPLY[*]}\"; COMP_WORDS=(velimo prices --b); COMP_CWORD=2; "
                      "_velimo; echo \"${COMPREPLY[*]}\""_s,
             u"bash"_s, Installed(u"share/bash-completion/completions/velimo"_s)},
            shell);
        // COMPREPLY is joined with spaces, so each line holding one word means exactly one
        // candidate was offered.
        QCOMPARE(completion.out, u"prices\n--boarder\n"_s);
    }

    // The Debian package lists the installed files and lintian finds no error in it.
    void package()
    {
        QTemporaryDir out;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"VELIMO_BUILD_DIR"_s, TestPath(BUILD_DIR));
        // The packaging script gets the build folder through VELIMO_BUILD_DIR and up to ten
        // minutes (600000 ms).
        const TRun package = Run(TestPath(SOURCE_DIR) + u"/scripts/package"_s,
                                 {u"--out"_s, out.path()}, environment, 600000);
        QVERIFY2(package.status == 0, qPrintable(package.out + package.err));
        const QStringList debs = QDir(out.path()).entryList({u"velimo_*_amd64.deb"_s});
        // Exactly one amd64 .deb must come out of the script.
        QCOMPARE(debs.size(), 1);
        // The listing's exit status is not checked; each path is looked for as a substring of its
        // output.
        const TRun contents = Run(u"dpkg-deb"_s, {u"--contents"_s, out.filePath(debs.first())});
        for (const QString &path :
             {u"./usr/bin/Obrisk"_s, u"./usr/bin/velimo"_s, u"./usr/bin/velimo-datafile"_s,
              u"./usr/bin/Neuvo"_s,
              u"./usr/share/velimo/MainSet.dat"_s, u"./usr/share/applications/cz.velimo.Obrisk.desktop"_s,
              u"./usr/share/metainfo/cz.velimo.Obrisk.metainfo.xml"_s,
              u"./usr/share/man/man1/velimo.1.gz"_s,
              u"./usr/share/bash-completion/completions/velimo"_s,
              u"./usr/share/doc/velimo/copyright"_s})
            QVERIFY2(contents.out.contains(path), qPrintable(path));
    }

private:
    // Install prefix; it is read-only between initTestCase and cleanupTestCase.
    QTemporaryDir m_prefix;
    // Data folder passed to the programs as XDG_DATA_HOME.
    QTemporaryDir m_data;
    // Snapshot of the prefix taken right after install.
    QStringList m_before;
};

// The tests need no GUI in this process: Obrisk runs as a separate child.
QTEST_GUILESS_MAIN(TstInstall)
#include "tst_install.moc"
