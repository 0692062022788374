/*
 * Hash, Verify and VerifyNothing all turn passwords into bytes through PasswordBytes, so one
 * password hashes alike however it was typed; IsHash and NeedsRehash read the stored form through
 * CostOf, which refuses anything outside the expected shape and cost bounds. Verify hands a
 * non-hash to VerifyNothing, so both paths run a full Argon2id computation.
 */
#include "TWebCredentials.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <argon2.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

// Bounds on the cost a stored hash may ask for: a damaged or planted value must not make one
// log-in take a gigabyte or a minute.
constexpr quint32 MostMemoryKiB = 1024 * 1024;
constexpr quint32 MostTime = 16;
constexpr quint32 MostLanes = 8;

// The same password typed on two keyboards may come as composed or as decomposed letters.
QByteArray PasswordBytes(const QString &password)
{
    return password.normalized(QString::NormalizationForm_C).toUtf8();
}

struct TCost
{
    quint32 memoryKiB = 0;
    quint32 time = 0;
    quint32 lanes = 0;
};

std::optional<TCost> CostOf(const QString &stored)
{
    // The whole value must match: version 19, at most 8, 3 and 2 digits for the costs, and base64
    // salt and hash without padding.
    static const QRegularExpression form(
        u"^\\$argon2id\\$v=19\\$m=([0-9]{1,8}),t=([0-9]{1,3}),p=([0-9]{1,2})"
        "\\$[A-Za-z0-9+/]{11,64}\\$[A-Za-z0-9+/]{22,128}$"_s);
    const QRegularExpressionMatch match = form.match(stored);
    if (!match.hasMatch())
        return std::nullopt;
    const TCost cost{match.captured(1).toUInt(), match.captured(2).toUInt(),
                     match.captured(3).toUInt()};
    // The memory must be at least 8 KiB per lane, as Argon2 requires; p=2 needs m of 16 or more.
    if (cost.memoryKiB < 8 * cost.lanes || cost.memoryKiB > MostMemoryKiB || cost.time < 1
        || cost.time > MostTime || cost.lanes < 1 || cost.lanes > MostLanes)
        return std::nullopt;
    return cost;
}

} // namespace

QString TWebCredentials::Alphabet()
{
    return u"2345679abcdefghjkmnpqrstuvwxyzADEFGHJLMNQRTY"_s;
}

QString TWebCredentials::GeneratePassword()
{
    const QString alphabet = Alphabet();
    const quint32 size = quint32(alphabet.size());
    // Whole multiples of the alphabet only, so that every character is equally likely.
    const quint32 limit = 256 / size * size;
    QString password;
    while (password.size() < GeneratedLength) {
        const quint32 byte = QRandomGenerator::system()->generate() & 0xff;
        if (byte < limit)
            password += alphabet.at(qsizetype(byte % size));
    }
    return password;
}

QString TWebCredentials::Hash(const QString &password)
{
    // Four 32-bit words make the 16 salt bytes.
    quint32 salt[SaltBytes / 4];
    QRandomGenerator::system()->fillRange(salt);
    const QByteArray bytes = PasswordBytes(password);
    QByteArray encoded(
        qsizetype(argon2_encodedlen(TimeCost, MemoryKiB, Lanes, SaltBytes, HashBytes, Argon2_id)),
        '\0');
    if (argon2id_hash_encoded(TimeCost, MemoryKiB, Lanes, bytes.constData(), size_t(bytes.size()),
                              salt, SaltBytes, HashBytes, encoded.data(), size_t(encoded.size()))
        != ARGON2_OK)
        return {};
    // The buffer starts zeroed and fromLatin1 of its data stops at the first zero, so only the
    // encoded text is returned.
    return QString::fromLatin1(encoded.constData());
}

bool TWebCredentials::IsHash(const QString &stored)
{
    return CostOf(stored).has_value();
}

bool TWebCredentials::Verify(const QString &stored, const QString &password)
{
    if (!IsHash(stored)) {
        VerifyNothing(password);
        return false;
    }
    const QByteArray encoded = stored.toLatin1();
    const QByteArray bytes = PasswordBytes(password);
    return argon2id_verify(encoded.constData(), bytes.constData(), size_t(bytes.size()))
           == ARGON2_OK;
}

bool TWebCredentials::NeedsRehash(const QString &stored)
{
    const std::optional<TCost> cost = CostOf(stored);
    // Only a hash this program accepts can need rehashing; less memory or time than today's, or
    // another lane count, asks for it.
    return cost && (cost->memoryKiB < MemoryKiB || cost->time < TimeCost || cost->lanes != Lanes);
}

void TWebCredentials::VerifyNothing(const QString &password)
{
    // Made once, of a password nobody knows.
    static const QByteArray nothing = Hash(GeneratePassword()).toLatin1();
    const QByteArray bytes = PasswordBytes(password);
    argon2id_verify(nothing.constData(), bytes.constData(), size_t(bytes.size()));
}

QString TWebCredentials::PasswordRefusal(const QString &password)
{
    // Counted in code points of the composed form, so "á" counts once whether typed composed or
    // decomposed.
    const qsizetype length = password.normalized(QString::NormalizationForm_C).toUcs4().size();
    if (length < MinimumLength)
        return u"Heslo musí mít alespoň %1 znaků."_s.arg(MinimumLength);
    if (length > MaximumLength)
        return u"Heslo může mít nejvýše %1 znaků."_s.arg(MaximumLength);
    for (const QChar c : password) {
        if (c.category() == QChar::Other_Control)
            return u"Heslo nesmí obsahovat řídicí znaky."_s;
    }
    // Any leading or trailing whitespace is refused, not only a space.
    if (password.trimmed() != password)
        return u"Heslo nesmí začínat ani končit mezerou."_s;
    return {};
}

QString TWebCredentials::FoldName(const QString &name)
{
    // Folded while decomposed, then composed: the canonical caseless match of Unicode.
    return name.normalized(QString::NormalizationForm_D)
        .toCaseFolded()
        .normalized(QString::NormalizationForm_C)
        .trimmed();
}
