#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QTimer;

// The desk chip reader, which behaves as a keyboard: it types "[", at least ten characters and
// Enter. Every key of the main window is fed here; the third to tenth characters after the
// bracket form the chip code, which is then looked up in the chip stock. One object for the
// program, on the user-interface thread.
class TKlavCtecka
{
public:
    // What the lookup of a completed code found.
    enum TResult : int {
        NoResult = 0,     // nothing read yet, or the lookup failed (its error box was shown)
        UnknownCode = -1, // no chip has the code
        FreeChip = -2,    // a chip no period holds
        // any positive value: the boarder (Stravnik_Id) whose period holds the chip
    };

    static constexpr qint64 SequenceMs = 1500;
    static constexpr int BufferSize = 10;

    // A key the reader held back while a sequence ran, as it was pressed.
    struct THeldKey
    {
        int key = 0;
        QString text;
        quint32 scanCode = 0;
        int modifiers = 0; // Qt::KeyboardModifiers
    };
    // Where held keys go when their sequence ends without a code: by default they are pressed
    // again, in order, on the control that has the focus.
    using TGiveBack = std::function<void(const QList<THeldKey> &keys)>;

    // Milliseconds of a monotonic clock; the default is the system's.
    using TClock = std::function<qint64()>;
    explicit TKlavCtecka(TClock clock = {});
    ~TKlavCtecka();
    TKlavCtecka(const TKlavCtecka &) = delete;
    TKlavCtecka &operator=(const TKlavCtecka &) = delete;

    void SetGiveBack(TGiveBack giveBack) { m_giveBack = std::move(giveBack); }

    // The text one key gives: Enter a carriage return; the digit keys, the letter keys A to F
    // and the two bracket keys by their place on the keyboard whatever the layout makes of them
    // (a reader sends key positions, and a Czech layout puts letters on the digit row); any
    // other key its character; a key without a character empty text.
    static QString KeyText(int key, const QString &text, quint32 scanCode = 0);

    // Feeds one key press. True when the key belongs to a code being read ("[" and the keys of
    // a running sequence): the window then passes it no further. After it, Complete() tells
    // whether it completed a code. The keys of a sequence that ends without a code (a key that
    // is no part of one, an Enter too early, the time running out) are given back first, so
    // that typing such as "úlehla" on a Czech keyboard, whose "ú" is the bracket key, is never
    // eaten; an Enter that ends a sequence too early stays taken. Keys given back are not fed
    // again.
    bool Key(int key, const QString &text, quint32 scanCode = 0, int modifiers = 0);

    // A sequence was started by "[" and its time is not over.
    bool Collecting() const;
    bool Complete() const { return m_complete; }
    // The boarder id, or one of TResult, of the code completed by the last key.
    int Result() const { return m_result; }
    int CipId() const { return m_cipId; }
    QString Code() const { return m_code; }

    // Readers of the "Mifare" kind (option KlavCtecka 1) send the code's bytes in reverse order.
    bool ReversedBytes() const { return m_reversed; }
    void SetReversedBytes(bool on) { m_reversed = on; }

private:
    void Clear();
    void Lookup(const QString &code);
    // Ends a running sequence without a code and gives its keys back.
    void GiveBack();
    static void PressAgain(const QList<THeldKey> &keys);

    TClock m_clock;
    TGiveBack m_giveBack;
    QList<THeldKey> m_held;
    bool m_givingBack = false;
    std::unique_ptr<QTimer> m_timer;
    QString m_buffer;
    bool m_running = false;
    qint64 m_start = 0;
    bool m_complete = false;
    int m_result = NoResult;
    int m_cipId = 0;
    QString m_code;
    bool m_reversed = false;
};
