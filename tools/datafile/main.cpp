// datafile: reads and writes the settings files LocalSet.dat and MainSet.dat for service
// technicians, and packs MainSet.dat from its readable sources for the build.

#include "TDataFileSources.h"
#include "base/SeatFolder.h"
#include "base/TDataFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Exit statuses returned by main and by every command; Usage stays apart from Failed so a script
// can tell wrong arguments from a failed or missing entry.
enum TExit { Done = 0, Failed = 1, Usage = 2 };

// Printed on standard output with status 0 for --help, and on standard error with status 2 by Run
// for any unknown command or wrong argument count.
const QString UsageText
    = u"Usage: datafile [--seat DIR] COMMAND ARGUMENTS\n"
      "Reads and writes the scrambled settings files LocalSet.dat and MainSet.dat.\n"
      "\n"
      "  list FILE                one line per entry: section TAB key TAB data length\n"
      "  get FILE SECTION KEY     the entry's data on standard output\n"
      "  put FILE SECTION KEY     stores standard input as the entry's data\n"
      "  delete FILE SECTION KEY  removes the entry\n"
      "  pack DIR FILE [VERSION]  writes a fresh FILE from the source folder DIR,\n"
      "                           with VERSION as the entry Verze/Program\n"
      "  unpack FILE DIR          writes the entries of FILE into the new or empty\n"
      "                           folder DIR\n"
      "  --help                   shows this text\n"
      "\n"
      "With --seat DIR a settings FILE given without a folder is the one in the\n"
      "seat folder DIR (LocalSet.dat, MainSet.dat of a seat); otherwise names are\n"
      "taken as given.\n"
      "\n"
      "Section and key names compare ignoring case. get and delete end with\n"
      "status 1 and print nothing when the entry is missing. A file whose end is\n"
      "damaged (bytes that form no whole entry) is listed up to the damage with a\n"
      "warning and status 1; put and delete refuse to change it. Exit status: 0\n"
      "done, 1 failed or missing, 2 wrong arguments. The source folder layout is\n"
      "described in mainset/README.md.\n"_s;

// Writes the message and a line end on standard error and returns the status, so callers can end
// with return Complain(...).
int Complain(const QString &message, int status = Failed)
{
    QTextStream(stderr) << message << Qt::endl;
    return status;
}

// Refuses before touching the file, so the technician learns why instead of a bare failure.
QString NameProblem(const QString &section, const QString &key)
{
    // EncodeName's result serves only as a test here: when it is empty the name cannot be stored,
    // and the message gives both possible reasons.
    if (!TDataFile::EncodeName(section))
        return u"Section \"%1\" is longer than %2 bytes or has a character that CP1250 lacks."_s
            .arg(section)
            .arg(TDataFile::MaxNameSize);
    if (!TDataFile::EncodeName(key))
        return u"Key \"%1\" is longer than %2 bytes or has a character that CP1250 lacks."_s
            .arg(key)
            .arg(TDataFile::MaxNameSize);
    // Checked only for the key, so a put can never create an entry under the reserved key name.
    if (key == TDataFile::AnyKey)
        return u"Key \"%1\" is reserved."_s.arg(key);
    // An empty string means both names can be stored.
    return {};
}

// Tells on standard error where the entries stop when bytes follow that form no whole entry.
bool WarnOfDamage(TDataFile &file)
{
    // DamagedTail gives the offset where the last whole entry ends, or nothing when the file ends
    // cleanly.
    const std::optional<qint64> tail = file.DamagedTail();
    if (!tail)
        return false;
    // The damaged byte count is the file size on disk minus that offset; for example, a 1000-byte
    // file whose entries stop at byte 960 reports 40 bytes from byte 960.
    Complain(u"File \"%1\" is damaged: the %2 bytes from byte %3 on form no whole entry; entries "
             "stored there cannot be read."_s.arg(file.FileName())
                 .arg(QFileInfo(file.FileName()).size() - *tail)
                 .arg(*tail));
    return true;
}

// The reading commands and delete never create a file that is not there.
bool Exists(const QString &fileName)
{
    // isFile is false for a folder as well, so a folder of that name is reported as no such file.
    if (QFileInfo(fileName).isFile())
        return true;
    Complain(u"Cannot open file \"%1\". No such file."_s.arg(fileName));
    return false;
}

int List(const QString &fileName)
{
    if (!Exists(fileName))
        return Failed;
    TDataFile file(fileName, TDataFile::TAccess::ReadOnly);
    QTextStream out(stdout);
    // Entries yields only what could be read up to any damage; each line is section, key and data
    // length separated by tabs.
    for (const TDataFile::THeader &entry : file.Entries())
        out << entry.Section << u'\t' << entry.Key << u'\t' << entry.Length << u'\n';
    // Flushed before the warning so the whole list is out on standard output before anything goes
    // to standard error.
    out.flush();
    // A list that silently stops at the damage would pass for the whole file.
    return WarnOfDamage(file) ? Failed : Done;
}

int Get(const QString &fileName, const QString &section, const QString &key)
{
    if (!Exists(fileName))
        return Failed;
    TDataFile file(fileName, TDataFile::TAccess::ReadOnly);
    QByteArray data;
    // A negative result covers both a missing entry and a damaged file; WarnOfDamage prints only
    // in the second case, so a missing entry ends silently with status 1.
    if (file.ReadData(section, key, data) < 0) {
        WarnOfDamage(file);
        return Failed;
    }
    // Standard output is wrapped in a QFile so the data goes out as raw bytes, untouched by
    // QTextStream's text encoding.
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(data) != data.size())
        return Complain(u"Cannot write the data to standard output."_s);
    return Done;
}

int Put(const QString &fileName, const QString &section, const QString &key)
{
    // The names are checked before standard input is read or the file is opened, so a bad name
    // leaves the file unchanged.
    const QString problem = NameProblem(section, key);
    if (!problem.isEmpty())
        return Complain(problem);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return Complain(u"Cannot read standard input."_s);
    // readAll reads until the end of input, so a pipe must be closed before the entry is written.
    const QByteArray data = in.readAll();
    // No Exists check here: put is the only command that may create a missing file, while Refuse
    // keeps it from changing a file with a damaged end.
    TDataFile file(fileName, TDataFile::TAccess::ReadWrite, TDataFile::TDamagedTail::Refuse);
    // WriteData's result is compared with the full data size; any other count is a failure whose
    // reason LastError gives.
    if (file.WriteData(section, key, data) != data.size())
        return Complain(file.LastError());
    return Done;
}

int Delete(const QString &fileName, const QString &section, const QString &key)
{
    if (!Exists(fileName))
        return Failed;
    TDataFile file(fileName, TDataFile::TAccess::ReadWrite, TDataFile::TDamagedTail::Refuse);
    if (file.DeleteEntry(section, key))
        return Done;
    // An empty LastError means the entry was simply missing, which ends with status 1 and no
    // message.
    if (!file.LastError().isEmpty())
        Complain(file.LastError());
    return Failed;
}

int Run(const QStringList &args)
{
    // value(0) gives an empty string when no arguments are left, which falls through to the usage
    // text.
    const QString command = args.value(0);
    if (command == u"list"_s && args.size() == 2)
        return List(args.at(1));
    if (command == u"get"_s && args.size() == 4)
        return Get(args.at(1), args.at(2), args.at(3));
    if (command == u"put"_s && args.size() == 4)
        return Put(args.at(1), args.at(2), args.at(3));
    if (command == u"delete"_s && args.size() == 4)
        return Delete(args.at(1), args.at(2), args.at(3));
    // pack takes an optional version as its fourth argument; args.value(3) passes an empty string
    // when it is absent, the same as Pack's default.
    if ((command == u"pack"_s && (args.size() == 3 || args.size() == 4))
        || (command == u"unpack"_s && args.size() == 3)) {
        QString error;
        const bool done = command == u"pack"_s
                              ? TDataFileSources::Pack(args.at(1), args.at(2), &error, args.value(3))
                              : TDataFileSources::Unpack(args.at(1), args.at(2), &error);
        // On failure Pack and Unpack have put their reason in error, which becomes the message
        // with status 1.
        return done ? Done : Complain(error);
    }
    return Complain(UsageText, Usage);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name, so the command is argument 0.
    const QStringList args = app.arguments().mid(1);
    // Help is recognised only as the first argument, before --seat is taken out.
    if (args.value(0) == u"--help"_s || args.value(0) == u"-h"_s) {
        QTextStream(stdout) << UsageText;
        return Done;
    }
    QStringList arguments = args;
    QString seat;
    // TakeSeatSwitch removes --seat and its folder from arguments; false means the folder after
    // --seat is missing.
    if (!TakeSeatSwitch(arguments, &seat))
        return Complain(u"--seat needs a folder."_s, Usage);
    if (!seat.isEmpty()) {
        const TSeatFolderChoice folder = ChooseSeatFolder(seat, {});
        if (!folder.error.isEmpty())
            return Complain(folder.error, Usage);
        // The settings file's place among the arguments: after the command, after pack's folder.
        const qsizetype file = arguments.value(0) == u"pack"_s ? 2 : 1;
        // Only a bare file name is redirected, and the folder text is prepended with no separator
        // added; a name that has a folder part is taken as given, and a too-short argument list is
        // left for Run to refuse.
        if (file < arguments.size() && QFileInfo(arguments.at(file)).fileName() == arguments.at(file))
            arguments[file] = folder.folder + arguments.at(file);
    }
    // A TDataFileError thrown by any command becomes its message on standard error with status 1.
    try {
        return Run(arguments);
    } catch (const TDataFileError &e) {
        return Complain(e.Message());
    }
}
