#include "TKlavCtecka.h"

#include "TCipKod.h"
#include "data/TADOQueryX.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// The X keycodes (the kernel's key number plus 8) that both Linux window systems report as the
// native scan code: the digit row 1 to 9 and 0, and the two bracket keys.
constexpr quint32 kDigitRowFirst = 10;
constexpr quint32 kDigitRowLast = 19;
constexpr quint32 kBracketLeft = 34;
constexpr quint32 kBracketRight = 35;

bool IsModifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

} // namespace

TKlavCtecka::TKlavCtecka(TClock clock)
    : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] {
            using namespace std::chrono;
            return qint64(
                duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
        };
}

QString TKlavCtecka::KeyText(int key, const QString &text, quint32 scanCode)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return u"\r"_s;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    if (scanCode >= kDigitRowFirst && scanCode <= kDigitRowLast)
        return QString(QChar(u'0' + (scanCode - kDigitRowFirst + 1) % 10));
    if (key >= Qt::Key_A && key <= Qt::Key_F)
        return QString(QChar(u'A' + (key - Qt::Key_A)));
    if (key == Qt::Key_BracketLeft || scanCode == kBracketLeft)
        return u"["_s;
    if (key == Qt::Key_BracketRight || scanCode == kBracketRight)
        return u"]"_s;
    return text;
}

bool TKlavCtecka::Collecting() const
{
    return m_running && m_clock() - m_start < SequenceMs;
}

bool TKlavCtecka::Key(int key, const QString &text, quint32 scanCode)
{
    // Shift and the like type nothing themselves; a reader that types capitals with Shift
    // would otherwise never complete a code.
    if (IsModifierOnly(key))
        return false;
    const QString typed = KeyText(key, text, scanCode);
    if (!typed.isEmpty() && Collecting()) {
        if (typed != u"\r"_s) {
            m_buffer = (m_buffer + typed).left(BufferSize);
            return true;
        }
        // Only ten characters before the Enter make a code; the Enter itself is no character
        // of it. A shorter sequence ends here without a code.
        const QString buffer = m_buffer;
        Clear();
        m_running = false;
        if (buffer.size() == BufferSize) {
            QString code = buffer.mid(2, 8).toUpper();
            if (m_reversed)
                code = TCipKod::ReversedPairs(code);
            Lookup(code);
            m_code = code;
            m_complete = true;
        }
        return true;
    }
    Clear();
    if (typed == u"["_s) {
        m_running = true;
        m_start = m_clock();
        return true;
    }
    m_running = false;
    return false;
}

void TKlavCtecka::Clear()
{
    m_buffer.clear();
    m_complete = false;
    m_result = NoResult;
    m_cipId = 0;
    m_code.clear();
}

void TKlavCtecka::Lookup(const QString &code)
{
    // A code given to two chips finds the one a boarder holds first.
    TADOQueryX query(nullptr, u"KlavCtecka"_s);
    if (!query.OpenFormat(u"SELECT TC.CipKod, TS.Stravnik_Id, TC.Cip_Id FROM tcipy AS TC "
                          "LEFT JOIN tstravnici AS TS ON(TS.Cip_Id = TC.Cip_Id) "
                          "WHERE (TC.CipKod = \"%0:s\") "
                          "ORDER BY (TS.Stravnik_Id IS NULL), TC.Cip_Id"_s,
                          {code})) {
        m_result = NoResult;
        return;
    }
    if (!query.HasRecords()) {
        m_result = UnknownCode;
        return;
    }
    m_cipId = query.AsInteger(u"Cip_Id"_s);
    m_result = query.IsNull(u"Stravnik_Id"_s) ? FreeChip : query.AsInteger(u"Stravnik_Id"_s);
}
