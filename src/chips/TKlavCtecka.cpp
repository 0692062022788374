#include "TKlavCtecka.h"

#include "TCipKod.h"
#include "data/TADOQueryX.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <utility>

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
    , m_giveBack(&TKlavCtecka::PressAgain)
{
    if (!m_clock)
        m_clock = [] {
            using namespace std::chrono;
            return qint64(
                duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
        };
}

TKlavCtecka::~TKlavCtecka() = default;

void TKlavCtecka::PressAgain(const QList<THeldKey> &keys)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    for (const THeldKey &held : keys) {
        // The focus may move while the keys are typed (a search box opening on the first one).
        QPointer<QObject> target = QGuiApplication::focusObject();
        if (!target)
            return;
        const auto modifiers = Qt::KeyboardModifiers(held.modifiers);
        QKeyEvent press(QEvent::KeyPress, held.key, modifiers, held.scanCode, 0, 0, held.text);
        QCoreApplication::sendEvent(target, &press);
        if (!target)
            continue;
        QKeyEvent release(QEvent::KeyRelease, held.key, modifiers, held.scanCode, 0, 0, held.text);
        QCoreApplication::sendEvent(target, &release);
    }
}

void TKlavCtecka::GiveBack()
{
    m_running = false;
    if (m_timer)
        m_timer->stop();
    const QList<THeldKey> keys = std::exchange(m_held, {});
    if (keys.isEmpty() || !m_giveBack)
        return;
    m_givingBack = true;
    m_giveBack(keys);
    m_givingBack = false;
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

bool TKlavCtecka::Key(int key, const QString &text, quint32 scanCode, int modifiers)
{
    // Keys given back reach their control untouched.
    if (m_givingBack)
        return false;
    // Shift and the like type nothing themselves; a reader that types capitals with Shift
    // would otherwise never complete a code.
    if (IsModifierOnly(key))
        return false;
    const QString typed = KeyText(key, text, scanCode);
    if (!typed.isEmpty() && Collecting()) {
        if (typed != u"\r"_s) {
            m_buffer = (m_buffer + typed).left(BufferSize);
            m_held.append({key, text, scanCode, modifiers});
            return true;
        }
        // Only ten characters before the Enter make a code; the Enter itself is no character
        // of it. A shorter sequence ends here without a code: its characters go back, but the
        // Enter stays taken, since a misread code must not open or confirm anything.
        const QString buffer = m_buffer;
        Clear();
        if (buffer.size() != BufferSize) {
            GiveBack();
            return true;
        }
        m_running = false;
        m_held.clear();
        if (m_timer)
            m_timer->stop();
        QString code = buffer.mid(2, 8).toUpper();
        if (m_reversed)
            code = TCipKod::ReversedPairs(code);
        Lookup(code);
        m_code = code;
        m_complete = true;
        return true;
    }
    Clear();
    GiveBack();
    if (typed == u"["_s) {
        m_running = true;
        m_start = m_clock();
        m_held.append({key, text, scanCode, modifiers});
        // Typing that stops after the bracket key gets its keys back when the time is over,
        // not only at the next key.
        if (!m_timer) {
            m_timer = std::make_unique<QTimer>();
            m_timer->setSingleShot(true);
            QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
                if (m_running && !Collecting()) {
                    Clear();
                    GiveBack();
                } else if (m_running) {
                    m_timer->start(int(SequenceMs - (m_clock() - m_start)) + 1);
                }
            });
        }
        m_timer->start(int(SequenceMs) + 1);
        return true;
    }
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
