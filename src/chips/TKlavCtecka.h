#pragma once

#include <QString>

#include <functional>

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

    // Milliseconds of a monotonic clock; the default is the system's.
    using TClock = std::function<qint64()>;
    explicit TKlavCtecka(TClock clock = {});

    // The text one key gives: Enter a carriage return; the digit keys, the letter keys A to F
    // and the two bracket keys by their place on the keyboard whatever the layout makes of them
    // (a reader sends key positions, and a Czech layout puts letters on the digit row); any
    // other key its character; a key without a character empty text.
    static QString KeyText(int key, const QString &text, quint32 scanCode = 0);

    // Feeds one key press. True when the key belongs to a code being read ("[" and the keys of
    // a running sequence): the window then passes it no further. After it, Complete() tells
    // whether it completed a code.
    bool Key(int key, const QString &text, quint32 scanCode = 0);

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

    TClock m_clock;
    QString m_buffer;
    bool m_running = false;
    qint64 m_start = 0;
    bool m_complete = false;
    int m_result = NoResult;
    int m_cipId = 0;
    QString m_code;
    bool m_reversed = false;
};
