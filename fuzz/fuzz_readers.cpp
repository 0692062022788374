// fuzz_readers: feeds random and mutated inputs to the basic readers for a given time each and
// reports the first input that hangs, crashes, grows the process without bound or breaks a
// reader's promise. See README.md in this folder.

#include "TFuzzInput.h"
#include "base/TDataFile.h"
#include "base/TDialogs.h"
#include "base/TExpression.h"
#include "base/TIniFile.h"
#include "base/TextMacros.h"
#include "base/TextRoutines.h"
#include "import/TDbfTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <shapefil.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The watchdog gives up on an input that runs longer than this.
constexpr int HangSeconds = 10;
// 2 << 30 bytes, the 2 GiB the watchdog's message names.
constexpr qint64 MemoryLimit = qint64(2) << 30;
// Sizes the g_input buffer; every reader's maxSize is at most this, and a replay reads no more, so
// the memcpy into g_input fits.
constexpr qsizetype MaxInputSize = 256 * 1024;

// What the crash handlers and the watchdog write out; filled before every input, read only when
// the process is about to end.
char g_input[MaxInputSize];
// Atomic because the watchdog thread and the signal handlers read it while the main thread sets
// it.
std::atomic<qsizetype> g_inputSize{0};
// snprintf keeps at most 31 characters of the name and the terminating NUL.
char g_reader[32];
std::atomic<qint64> g_startedMs{0}; // when the current input started; 0 between inputs

// A steady clock, so changes of the wall clock neither trigger nor hide a hang; main also takes
// the seed from it.
qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Async-signal-safe: open, write and close only.
void SaveInput(const char *what)
{
    // The file goes to the working directory, e.g. "fuzz-macros-hang.bin"; O_TRUNC makes a later
    // failure of the same reader and kind replace it.
    char name[128];
    std::snprintf(name, sizeof name, "fuzz-%s-%s.bin", g_reader, what);
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        const ssize_t written = ::write(fd, g_input, size_t(g_inputSize.load()));
        (void)written;
        ::close(fd);
    }
    // sizeof counts the terminating NUL, hence the minus one on write.
    const char note[] = "\nfuzz_readers: the input was saved as ";
    // Written to descriptor 2 directly rather than through stdio, since this may run inside a
    // signal handler.
    ssize_t ignored = ::write(2, note, sizeof note - 1);
    ignored = ::write(2, name, std::strlen(name));
    ignored = ::write(2, "\n", 1);
    (void)ignored;
}

// After saving, the default action is restored and the signal raised again, so the process still
// ends by that signal as it would have without the handler.
void OnCrash(int signal)
{
    SaveInput("crash");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer calls this as it dies after printing its report, so the offending input is kept as
// well.
void OnSanitizerDeath()
{
    SaveInput("sanitizer");
}
#endif

// The second field of statm is the resident size in pages, e.g. 1000 pages of 4096 bytes give
// 4,096,000; 0 when unreadable, so the memory check never fires.
qint64 ResidentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Runs on its own thread, checking every 100 ms, and only while an input is in progress.
// std::_Exit ends the process without destructors or exit handlers, because the main thread may be
// stuck inside the reader.
void Watchdog()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const qint64 started = g_startedMs.load();
        if (started != 0 && NowMs() - started > HangSeconds * 1000) {
            std::fprintf(stderr, "fuzz_readers: an input of the reader %s runs longer than %d s\n",
                         g_reader, HangSeconds);
            SaveInput("hang");
            std::_Exit(1);
        }
        // Measures the whole process, so memory kept from earlier inputs counts too.
        if (started != 0 && ResidentBytes() > MemoryLimit) {
            std::fprintf(stderr,
                         "fuzz_readers: an input of the reader %s grows the process "
                         "beyond 2 GiB\n",
                         g_reader);
            SaveInput("memory");
            std::_Exit(1);
        }
    }
}

// A broken promise of a reader: the input is kept and the run ends.
[[noreturn]] void Broken(const QString &what)
{
    // Ends like a hang or crash: message, saved input, status 1.
    std::fprintf(stderr, "fuzz_readers: %s: %s\n", g_reader, qUtf8Printable(what));
    SaveInput("broken");
    std::_Exit(1);
}

// Every dialog a reader shows ("vole" for unpaired brackets) is answered at once.
class TSilentPresenter : public TDialogPresenter
{
public:
    // Every message is taken as answered OK and every input prompt as given no value, so no reader
    // waits on a user.
    TDialogAnswer Message(const TDialogRequest &) override { return {mrOk, {}, false}; }
    std::optional<QString> Input(const QString &, const QString &, QChar, const QString &) override
    {
        return std::nullopt;
    }
    QString Folder(const QString &, const QString &, const QString &) override { return {}; }
    QString File(const TFileRequest &) override { return {}; }
};

QString Text(const QByteArray &bytes)
{
    // Invalid UTF-8 in the input turns into replacement characters here, so the text readers
    // always get valid text.
    return QString::fromUtf8(bytes);
}

// Three texts cut out of the input: a section, a key and a value to write.
QStringList ThreeParts(const QByteArray &input)
{
    // For 90 bytes, a is 30: the section is bytes 0–29, the key bytes 30–69 and the value bytes
    // 60–89; an empty input gives three empty texts.
    const qsizetype a = input.size() / 3;
    return {Text(input.left(std::min<qsizetype>(a, 40))), Text(input.mid(a, 40)),
            Text(input.mid(2 * a, 200))};
}

void Delimited(const QByteArray &input, QTemporaryDir &)
{
    const QString text = Text(input);
    // The first character serves as delimiter and the rest is the text; an empty input falls back
    // to a comma.
    const QChar delimiter = text.isEmpty() ? QChar(u',') : text.at(0);
    const QStringList items = SplitDelimitedText(text.mid(1), delimiter);
    // These results are not checked: the calls only have to return without crashing or hanging.
    IndexInDelimited(text, delimiter, u"a"_s);
    QStringList pieces;
    SplitByChar(text, delimiter, pieces, true);
    FieldOfDelimited(text, delimiter, 3, true);
    // The list written with CommaText reads back as the same items.
    if (SplitDelimitedText(CommaText(items), u',') != items)
        Broken(u"CommaText does not read back as the same items"_s);
}

void Expression(const QByteArray &input, QTemporaryDir &)
{
    QString error;
    // The result and the error are not checked; the reader only has to return.
    Evaluate(Text(input), &error);
}

void Macros(const QByteArray &input, QTemporaryDir &)
{
    QString error;
    const std::optional<QString> result = ExpandMacros(Text(input), &error);
    // Broken only when the expansion is longer than both MacroResultLimit and the input itself.
    if (result && result->size() > std::max<qsizetype>(MacroResultLimit, input.size()))
        Broken(u"the expanded text is longer than the limit"_s);
}

QByteArray Contents(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Store(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// For 100 bytes the first 66 become the file and the last 34 give the section, key and value; an
// odd size opens it as UTF-8, an even one in the program's code page.
void IniFile(const QByteArray &input, QTemporaryDir &dir)
{
    const QString fileName = dir.filePath(u"Set.ini"_s);
    // The file holds the input; the names and the value come from the input's end.
    const qsizetype split = input.size() * 2 / 3;
    Store(fileName, input.left(split));
    const QStringList parts = ThreeParts(input.mid(split));
    TIniFile ini(fileName, input.size() % 2 ? TIniFile::TEncoding::Utf8
                                            : TIniFile::TEncoding::ProgramCodePage);
    for (const QString &section : ini.ReadSections())
        ini.ReadSectionValues(section);
    ini.ReadInteger(parts.at(0), parts.at(1));
    ini.ReadFloat(parts.at(0), parts.at(1));
    // The promises checked: a successful write reads back unchanged, and writing the same value
    // again keeps the file's size.
    if (ini.WriteString(parts.at(0), parts.at(1), parts.at(2))) {
        if (ini.ReadString(parts.at(0), parts.at(1), u"<none>"_s) != parts.at(2))
            Broken(u"a write that succeeded does not read back"_s);
        const qint64 size = QFileInfo(fileName).size();
        if (!ini.WriteString(parts.at(0), parts.at(1), parts.at(2))
            || QFileInfo(fileName).size() != size)
            Broken(u"writing the same value again changes the file"_s);
    }
    // Run whatever the write did, so deleting is tried on every input.
    ini.DeleteKey(parts.at(0), parts.at(1));
    ini.EraseSection(parts.at(0));
}

void DataFile(const QByteArray &input, QTemporaryDir &dir)
{
    const QString fileName = dir.filePath(u"LocalSet.dat"_s);
    // For 100 bytes the first 75 become the file and the last 25 give the section, key and value;
    // an odd size refuses a damaged tail, an even one keeps a copy and cuts it.
    const qsizetype split = input.size() * 3 / 4;
    Store(fileName, input.left(split));
    const QStringList parts = ThreeParts(input.mid(split));
    try {
        TDataFile file(fileName, TDataFile::TAccess::ReadWrite,
                       input.size() % 2 ? TDataFile::TDamagedTail::Refuse
                                        : TDataFile::TDamagedTail::KeepCopyAndCut);
        // Taken before any write, for the refused-put check below.
        const std::optional<qint64> tail = file.DamagedTail();
        for (const TDataFile::THeader &entry : file.Entries()) {
            file.ReadString(entry.Section, entry.Key);
            file.ReadStrings(entry.Section, entry.Key);
            file.ReadInteger(entry.Section, entry.Key);
        }
        file.ReadSection(parts.at(0));
        const QByteArray before = Contents(fileName);
        if (file.WriteString(parts.at(0), parts.at(1), parts.at(2)) >= 0) {
            if (file.ReadString(parts.at(0), parts.at(1), u"<none>"_s) != parts.at(2))
                Broken(u"a put that succeeded does not read back"_s);
            if (file.DamagedTail())
                Broken(u"a put left a damaged tail"_s);
        } else if (tail && input.size() % 2 && Contents(fileName) != before) {
            Broken(u"a refused put changed the file"_s);
        }
        file.DeleteEntry(parts.at(0), parts.at(1));
        file.EraseSection(parts.at(0));
    } catch (const TDataFileError &) {
        // A wrong tag: the format's own error, reported to the caller.
    }
    // The directory is shared by all inputs of one reader, so copies named "*.damaged-*" are
    // removed to keep them from piling up.
    for (const QString &copy : QDir(dir.path()).entryList({u"*.damaged-*"_s}, QDir::Files))
        QFile::remove(dir.filePath(copy));
}

QByteArray DataFileSeed(const QList<std::array<const char *, 3>> &entries)
{
    QByteArray bytes;
    for (const auto &[section, key, value] : entries)
        bytes += *TDataFile::EntryBytes(QString::fromUtf8(section), QString::fromUtf8(key),
                                        QByteArray(value) + '\0');
    return bytes;
}

void DbfTable(const QByteArray &input, QTemporaryDir &dir)
{
    const QString fileName = dir.filePath(u"Prihl.dbf"_s);
    Store(fileName, input);
    TDbfTable table;
    // An odd size takes the code page from the header, an even one reads as Cp1250.
    if (!table.Open(fileName, input.size() % 2 ? TDbfTable::TCodePage::FromHeader
                                                : TDbfTable::TCodePage::Cp1250)) {
        // A refused file must give a message beginning "Soubor " and no rows.
        if (!table.Error().startsWith(u"Soubor "_s) || !table.Rows().isEmpty())
            Broken(u"a refused table left rows or gave no message"_s);
        return;
    }
    for (const QVariantList &row : table.Rows()) {
        if (row.size() != table.Fields().size())
            Broken(u"a row has another number of values than the table has fields"_s);
    }
}

// A small valid table written by shapelib: a text, a number, a date and a logical field, one
// record deleted.
QByteArray DbfSeed(int languageDriver)
{
    // The directory and its file go when it leaves scope, after the bytes have been read.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"seed.dbf"_s);
    // The two calls give "LDID/100" and "LDID/200", so seeds with two language drivers in the
    // header.
    const QByteArray ldid = "LDID/" + QByteArray::number(languageDriver);
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(fileName).constData(), ldid.constData());
    if (!dbf)
        return {};
    DBFAddField(dbf, "OSCIS", FTInteger, 6, 0);
    DBFAddField(dbf, "PRIHL", FTString, 31, 0);
    DBFAddNativeFieldType(dbf, "DATUM", 'D', 8, 0);
    DBFAddNativeFieldType(dbf, "HROMAD", 'L', 1, 0);
    for (int i = 0; i < 3; ++i) {
        DBFWriteIntegerAttribute(dbf, i, 0, 100 + i);
        DBFWriteStringAttribute(dbf, i, 1, "11*a(2\x8a\xe6");
        QByteArray date("20260301");
        // The date is written as its eight raw characters.
        DBFWriteAttributeDirectly(dbf, i, 2, date.data());
        DBFWriteLogicalAttribute(dbf, i, 3, i % 2 ? 'T' : 'F');
    }
    // Record 1 of the three is marked deleted.
    DBFMarkRecordDeleted(dbf, 1, 1);
    DBFClose(dbf);
    return Contents(fileName);
}

// One reader under test: its name in messages and saved files, the call that feeds it one input,
// the seeds to mutate, the bytes random input mostly comes from, and its largest input.
struct TReader
{
    const char *name;
    std::function<void(const QByteArray &, QTemporaryDir &)> run;
    QList<QByteArray> seeds;
    QByteArray alphabet;
    qsizetype maxSize;
};

QList<TReader> Readers()
{
    // Alphabets holding a NUL byte are given with an explicit length so the NUL is kept; the
    // datafile reader's empty alphabet makes every random byte fully random.
    return {
        {"delimited",
         Delimited,
         {"a,b,c", "%S,clWhite,  clBlack b",
          "\"Ob\xC4\x9B"
          "d 1\",\"a,b\"",
          "\"\xC5\x98"
          "ekl \"\"ne\"\"\",x",
          ",a,,b", ";a;b;"},
         QByteArray(",; \"\t\r\nab1\0", 12),
         MaxInputSize},
        {"expression",
         Expression,
         {"1+2*3-4/2", "(1+2)*3", "((10-2)-3)", "2*(-3)", "1e3+1", "f(1+2)*3", "1,5*3", "8/2/2"},
         "0123456789+-*/(),.e aZ_\t",
         MaxInputSize},
        {"macros",
         Macros,
         {"$U($Z(\xC5\xBD"
          "lu\xC5\xA5\xC3\xA1k))",
          "$D($U(ab)c;.;5;L)", "$L(AB)-$U(cd)", "$E((1+2)*3)", "$O(2,5;2;3)",
          "$T(5.3.2024;dddd d. mmmm yyyy)", "$R(a-b-c;-;+)", "$C(abcdef;2;3)", "$M(a-b-c;-)",
          "$A(d.m.yyyy hh:nn)", "Celkem: $D($O($E(12,34*3);3;3);_;6;L) K\xC4\x8D\r\n"},
         "$()ACDELMORTUZ;,.0123456789+-*/ abdmy\"",
         MaxInputSize},
        {"inifile",
         IniFile,
         {"[Con]\r\nConnString=DSN=velimo\r\n\r\n[System]\r\n; comment\r\nidt=\"  q  \"\r\n"
          "Jmeno=\x8Elu\x9Do\r\n",
          "\xEF\xBB\xBF[Con]\r\nConnString=a\r\n", "\xFF\xFE[\0C\0]\0\r\0\n\0"},
         QByteArray("[]=;\r\n \"'ab12\xC4\x8D\xE8\0", 18),
         64 * 1024},
        {"datafile",
         DataFile,
         {DataFileSeed({{"Options", "KodovaniTextu", "\1"},
                        {"SQLCommand", "Cenik", "select 1\r\nfrom x"},
                        {"Reinkarnace", "tcipy", "#tcipy\r\nCREATE TABLE %0:s (a int)"}}),
          DataFileSeed({{"Default", "tchody", "Chod_Id:ftInteger\r\n1"}})},
         QByteArray(),
         64 * 1024},
        {"dbf",
         DbfTable,
         {DbfSeed(100), DbfSeed(200)},
         QByteArray("\0\r\x1a *TFYN0123456789", 19),
         64 * 1024},
    };
}

// Runs the reader on inputs for the given time; the number of inputs run.
qint64 RunReader(const TReader &reader, int seconds, quint64 seed)
{
    std::snprintf(g_reader, sizeof g_reader, "%s", reader.name);
    // Every reader starts from the same seed, so its sequence of inputs depends on the seed alone;
    // only how many of them run depends on time.
    TFuzzInput inputs(reader.seeds, reader.alphabet, seed);
    QTemporaryDir dir;
    qint64 count = 0;
    const qint64 end = NowMs() + qint64(seconds) * 1000;
    while (NowMs() < end) {
        const QByteArray input = inputs.Next(reader.maxSize);
        // Copied before the run so the crash handler and the watchdog save exactly this input.
        std::memcpy(g_input, input.constData(), size_t(input.size()));
        g_inputSize = input.size();
        // Set just before the reader and cleared just after, so the watchdog times the reader and
        // not the making of inputs.
        g_startedMs = NowMs();
        reader.run(input, dir);
        g_startedMs = 0;
        ++count;
    }
    return count;
}

int Usage()
{
    QTextStream(stderr)
        << "Usage: fuzz_readers SECONDS [READER]\n"
           "       fuzz_readers --replay READER FILE\n"
           "Readers: delimited, expression, macros, inifile, datafile, dbf. Each reader gets "
           "random and\n"
           "mutated inputs for SECONDS; an input that hangs, crashes or breaks a promise is saved\n"
           "as fuzz-READER-WHAT.bin and the run ends with status 1.\n";
    // Status 2 keeps a usage error apart from status 1, a failed input.
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    TSilentPresenter presenter;
    // Installed before any reader runs, so no dialog or repair notice waits for a person.
    SetDialogPresenter(&presenter);
    TDataFile::SetRepairNotice([](const QString &) {});

    // Installed before the first input, so any crash is caught with its input saved.
    for (const int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS})
        std::signal(signal, OnCrash);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(OnSanitizerDeath);
#endif
    // Detached: it lives until the process ends, and returning from main ends it.
    std::thread(Watchdog).detach();

    const QList<TReader> readers = Readers();
    // Returns a pointer into readers, valid while that list lives; null for an unknown name.
    auto find = [&](const QString &name) -> const TReader * {
        for (const TReader &reader : readers) {
            if (name == QLatin1StringView(reader.name))
                return &reader;
        }
        return nullptr;
    };

    // A replay runs one saved input under the same handlers and watchdog, so a hang or crash shows
    // up again with the same report.
    if (args.value(0) == u"--replay"_s) {
        const TReader *reader = find(args.value(1));
        QFile file(args.value(2));
        // Exactly three arguments: "--replay", the reader and the file.
        if (!reader || args.size() != 3 || !file.open(QIODevice::ReadOnly))
            return Usage();
        const QByteArray input = file.read(MaxInputSize);
        std::snprintf(g_reader, sizeof g_reader, "%s", reader->name);
        std::memcpy(g_input, input.constData(), size_t(input.size()));
        g_inputSize = input.size();
        QTemporaryDir dir;
        g_startedMs = NowMs();
        reader->run(input, dir);
        g_startedMs = 0;
        // Reached only when the reader returned; a hang, crash or broken promise has ended the
        // process before.
        QTextStream(stdout) << reader->name << ": the input ran cleanly\n";
        return 0;
    }

    bool ok = false;
    const int seconds = args.value(0).toInt(&ok);
    // Expects a positive number of seconds and at most one known reader name, e.g. "fuzz_readers
    // 30 macros".
    if (!ok || seconds <= 0 || args.size() > 2 || (args.size() == 2 && !find(args.at(1))))
        return Usage();
    const quint64 seed = quint64(NowMs());
    QTextStream out(stdout);
    // Printed before any input, so it is on record even when the run ends with a failure.
    out << "seed " << seed << Qt::endl;
    for (const TReader &reader : readers) {
        if (args.size() == 2 && args.at(1) != QLatin1StringView(reader.name))
            continue;
        // Each reader gets the full time, so a run of all six takes about six times seconds.
        const qint64 count = RunReader(reader, seconds, seed);
        // "none failed" holds because any failure ends the process before this line.
        out << reader.name << ": " << count << " inputs in " << seconds << " s, none failed"
            << Qt::endl;
    }
    return 0;
}
