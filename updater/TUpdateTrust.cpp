/*
 * Gathers the checks the updater relies on: Ed25519 key generation, signing and verification
 * through OpenSSL's EVP interface, the exact manifest bytes that get signed, collection of trusted
 * keys, package-manager detection, ELF architecture matching, and asking a program for its
 * version. OpenSSL objects are held in unique_ptr types with deleters, so every early return frees
 * them. TUpdaterLock holds an exclusive, non-blocking flock on one file, and HeldElsewhere probes
 * that file with a shared lock.
 */
#include "TUpdateTrust.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <elf.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct TKeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct TBioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct TContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;
using TBio = std::unique_ptr<BIO, TBioFree>;
using TContext = std::unique_ptr<EVP_MD_CTX, TContextFree>;

TBio MemoryBio(const QByteArray &data)
{
    // The BIO reads the QByteArray's buffer without copying it, so the data must outlive the BIO.
    // Each caller keeps both in one scope.
    return TBio(BIO_new_mem_buf(data.constData(), int(data.size())));
}

QByteArray BioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The pointer from BIO_get_mem_data points into the BIO's own buffer, and the QByteArray
    // copies the bytes before the BIO is freed.
    return size > 0 ? QByteArray(data, int(size)) : QByteArray();
}

bool IsEd25519(const EVP_PKEY *key)
{
    return key && EVP_PKEY_get_base_id(key) == EVP_PKEY_ED25519;
}

TKey ReadPrivate(const QByteArray &pem)
{
    TBio bio = MemoryBio(pem);
    TKey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // Keys of any other type are turned into null here, so every caller deals only with Ed25519.
    return IsEd25519(key.get()) ? std::move(key) : TKey();
}

TKey ReadPublic(const QByteArray &pem)
{
    TBio bio = MemoryBio(pem);
    TKey key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    return IsEd25519(key.get()) ? std::move(key) : TKey();
}

QByteArray PublicPem(EVP_PKEY *key)
{
    TBio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key) != 1)
        return {};
    return BioBytes(bio.get());
}

// Each PEM block of a file on its own: a key file may hold several public keys.
QList<QByteArray> PemBlocks(const QByteArray &text)
{
    static const QByteArray begin = "-----BEGIN PUBLIC KEY-----";
    static const QByteArray end = "-----END PUBLIC KEY-----";
    QList<QByteArray> blocks;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = text.indexOf(begin, from);
        const qsizetype stop = start < 0 ? -1 : text.indexOf(end, start);
        // A BEGIN with no END after it ends the scan. from moves past each END, so two keys back
        // to back give two blocks, each with a newline added.
        if (stop < 0)
            return blocks;
        blocks << text.mid(start, stop + end.size() - start) + '\n';
        from = stop + end.size();
    }
}

} // namespace

extern const QList<QByteArray> &VelimoBuiltInUpdateKeys();

namespace TUpdateTrust {

QByteArray MakeManifest(const QString &version, const QString &module,
                        const QList<TManifestFile> &files)
{
    // The layout is a version line, a module line led by ModuleKey, then one line per file of
    // hash, size and name, separated by single spaces, such as "<hex> 1024 Obrisk". Signing and
    // verifying need these bytes to match exactly.
    QByteArray manifest = version.toUtf8() + '\n' + ModuleKey + ' ' + module.toUtf8() + '\n';
    for (const TManifestFile &file : files)
        manifest += file.sha256 + ' ' + QByteArray::number(file.size) + ' ' + file.name.toUtf8()
                    + '\n';
    return manifest;
}

std::optional<TKeyPair> GenerateKeyPair()
{
    EVP_PKEY *raw = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    TKey key(raw);
    if (!key)
        return std::nullopt;
    TBio bio(BIO_new(BIO_s_mem()));
    if (!bio
        || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)
               != 1)
        return std::nullopt;
    TKeyPair pair{BioBytes(bio.get()), PublicPem(key.get())};
    if (pair.privatePem.isEmpty() || pair.publicPem.isEmpty())
        return std::nullopt;
    return pair;
}

QByteArray Sign(const QByteArray &message, const QByteArray &privatePem, QString *error)
{
    const TKey key = ReadPrivate(privatePem);
    if (!key) {
        if (error)
            *error = u"Soubor není soukromý klíč Ed25519."_s;
        return {};
    }
    TContext context(EVP_MD_CTX_new());
    size_t length = 0;
    QByteArray signature;
    // Ed25519 signs in one shot with no separate digest. The first EVP_DigestSign call, with a
    // null buffer, only reports the length (64 bytes), the second fills the buffer, and the final
    // resize trims to the length written.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          size_t(message.size()))
               != 1) {
        if (error)
            *error = u"Podpis se nepodařilo vytvořit."_s;
        return {};
    }
    signature.resize(qsizetype(length));
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       size_t(message.size()))
        != 1) {
        if (error)
            *error = u"Podpis se nepodařilo vytvořit."_s;
        return {};
    }
    signature.resize(qsizetype(length));
    return signature;
}

bool Verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicPem)
{
    const TKey key = ReadPublic(publicPem);
    TContext context(EVP_MD_CTX_new());
    // A missing key, a missing context, an empty signature or a key that is not Ed25519 all give
    // false.
    return key && context && !signature.isEmpty()
           && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
           && EVP_DigestVerify(context.get(),
                               reinterpret_cast<const unsigned char *>(signature.constData()),
                               size_t(signature.size()),
                               reinterpret_cast<const unsigned char *>(message.constData()),
                               size_t(message.size()))
                  == 1;
}

QByteArray PublicKeyOf(const QByteArray &privatePem)
{
    const TKey key = ReadPrivate(privatePem);
    return key ? PublicPem(key.get()) : QByteArray();
}

QString Fingerprint(const QByteArray &publicPem)
{
    const TKey key = ReadPublic(publicPem);
    // An Ed25519 raw public key is 32 bytes. The fingerprint is the first 16 hex digits (8 bytes)
    // of its SHA-256, and text that is not such a key yields "?".
    unsigned char raw[32];
    size_t length = sizeof raw;
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), raw, &length) != 1)
        return u"?"_s;
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(raw, qsizetype(length)), QCryptographicHash::Sha256)
            .toHex()
            .left(16));
}

QList<QByteArray> BuiltInKeys()
{
    return VelimoBuiltInUpdateKeys();
}

QList<QByteArray> TrustedKeys(const QStringList &folders)
{
    // Built-in keys come first. Folder keys follow in file-name order, and duplicates are dropped
    // by exact PEM text.
    QList<QByteArray> keys = BuiltInKeys();
    for (const QString &folder : folders) {
        const QFileInfoList files
            = QDir(folder).entryInfoList({u"*.pem"_s}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &info : files) {
            QFile file(info.filePath());
            // Files over 64 KiB are skipped unread.
            if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &block : PemBlocks(file.readAll())) {
                if (ReadPublic(block) && !keys.contains(block))
                    keys << block;
            }
        }
    }
    return keys;
}

bool PackagedFolder(const QString &folder)
{
    // The canonical path resolves symlinks, so a link into /usr counts as /usr. A folder that does
    // not exist is never treated as packaged.
    const QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        return false;
    // /usr and everything below it except /usr/local counts as packaged. /usr/lib/x is packaged,
    // while /usr/local/x and /usrx are not.
    if ((path == u"/usr"_s || path.startsWith(u"/usr/"_s)) && !path.startsWith(u"/usr/local"_s))
        return true;
    // A package installed elsewhere (/opt) is still the package manager's.
    QFile list(u"/var/lib/dpkg/info/velimo.list"_s);
    if (!list.open(QIODevice::ReadOnly))
        return false;
    // The folder counts as packaged when its Obrisk appears, exactly, as a line of the dpkg file
    // list.
    const QByteArray program = (path + u"/Obrisk"_s).toUtf8();
    while (!list.atEnd()) {
        if (list.readLine().trimmed() == program)
            return true;
    }
    return false;
}

// Returns the ELF machine code of the architecture this updater was built for, or 0 where none of
// these applies.
int OwnElfMachine()
{
#if defined(__x86_64__)
    return EM_X86_64;
#elif defined(__aarch64__)
    return EM_AARCH64;
#elif defined(__i386__)
    return EM_386;
#elif defined(__arm__)
    return EM_ARM;
#elif defined(__riscv)
    return EM_RISCV;
#else
    return 0;
#endif
}

bool IsOwnProgram(const QByteArray &head)
{
    // At least the 20 bytes up to and including e_machine are needed.
    if (head.size() < 20 || !head.startsWith("\x7f"
                                             "ELF"))
        return false;
    // e_machine at offset 18, in the byte order the header's fifth byte names.
    const auto low = uchar(head.at(18));
    const auto high = uchar(head.at(19));
    // Byte 5 is EI_DATA, and big-endian puts the high byte first. Little-endian x86-64 stores 0x3E
    // 0x00 at offsets 18 and 19, which reads as 0x003E = 62.
    const int machine = head.at(5) == ELFDATA2MSB ? (low << 8 | high) : (high << 8 | low);
    // Byte 4 is EI_CLASS: a 64-bit build accepts only 64-bit files and a 32-bit build only 32-bit
    // ones.
    const bool wide = head.at(4) == ELFCLASS64;
    return machine == OwnElfMachine() && wide == (sizeof(void *) == 8);
}

QString VersionOfAnswer(const QByteArray &answer)
{
    static const QRegularExpression line(u"^Obrisk (\\d{1,9}\\.\\d{1,9}\\.\\d{1,9}\\.\\d{1,9})$"_s);
    const QRegularExpressionMatch match
        = line.match(QString::fromUtf8(answer.split('\n').value(0).trimmed()));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString AskProgramVersion(const QString &program, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    if (!QFileInfo(program).isExecutable())
        return fail(u"program %1 chybí"_s.arg(QDir::toNativeSeparators(program)));
    QProcess process;
    process.setProgram(program);
    process.setArguments({u"--version"_s});
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    // With the null device as standard input, a program that reads input meets end of file at once
    // instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(10000))
        return fail(u"program %1 nelze spustit"_s.arg(QDir::toNativeSeparators(program)));
    // A program that does not know the switch might start for real: it is not waited for long.
    if (!process.waitForFinished(10000)) {
        process.kill();
        // The short wait after kill reaps the process before the QProcess is destroyed.
        process.waitForFinished(2000);
        return fail(
            u"program %1 na --version neodpověděl"_s.arg(QDir::toNativeSeparators(program)));
    }
    // A crash or a nonzero exit gives no version even with a well-formed answer. Only the first
    // 4096 bytes of output are parsed.
    const QString version = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
                                ? VersionOfAnswer(process.readAllStandardOutput().left(4096))
                                : QString();
    if (version.isEmpty())
        return fail(u"program %1 neuvedl svou verzi"_s.arg(QDir::toNativeSeparators(program)));
    return version;
}

} // namespace TUpdateTrust

TUpdaterLock::TUpdaterLock(QString path) : m_path(std::move(path)) {}

TUpdaterLock::~TUpdaterLock()
{
    Unlock();
}

bool TUpdaterLock::TryLock()
{
    // Calling TryLock again while holding the lock succeeds without opening a second descriptor.
    if (m_fd >= 0)
        return true;
    const QByteArray name = QFile::encodeName(m_path);
    // The lock file is created when missing and is never deleted, because only the flock on it
    // matters. O_CLOEXEC closes the descriptor in programs this process executes, so they do not
    // carry the lock.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // With LOCK_NB a held lock fails at once, and closing the descriptor means a failed attempt
    // keeps nothing open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void TUpdaterLock::Unlock()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    // -1 marks the lock as free, which makes the destructor's Unlock do nothing after an explicit
    // Unlock.
    m_fd = -1;
}

bool TUpdaterLock::HeldElsewhere(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock fails only while another descriptor holds the exclusive one, and EWOULDBLOCK
    // separates that case from other errors, which count as not held. Closing the descriptor drops
    // any shared lock taken here.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
