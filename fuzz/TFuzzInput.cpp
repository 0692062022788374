#include "TFuzzInput.h"

#include <algorithm>

TFuzzInput::TFuzzInput(QList<QByteArray> seeds, QByteArray alphabet, quint64 seed)
    : m_seeds(std::move(seeds))
    , m_alphabet(std::move(alphabet))
    , m_random(seed)
{}

qsizetype TFuzzInput::Below(qsizetype bound)
{
    if (bound <= 1)
        return 0;
    return qsizetype(m_random() % quint64(bound));
}

char TFuzzInput::AnyByte()
{
    // Mostly the alphabet, sometimes any byte at all (NUL and bytes that are no UTF-8 included).
    if (m_alphabet.isEmpty() || Below(8) == 0)
        return char(Below(256));
    return m_alphabet.at(Below(m_alphabet.size()));
}

QByteArray TFuzzInput::Random(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        bytes.append(AnyByte());
    return bytes;
}

QByteArray TFuzzInput::Mutated(QByteArray input, qsizetype maxSize)
{
    const int steps = 1 + int(Below(6));
    for (int step = 0; step < steps; ++step) {
        const qsizetype size = input.size();
        const qsizetype at = Below(size + 1);
        const qsizetype length = 1 + Below(std::min<qsizetype>(size - at, 64) + 1);
        switch (Below(9)) {
        case 0: // flip a bit
            if (size > 0) {
                const qsizetype i = Below(size);
                input[i] = char(input.at(i) ^ char(1 << Below(8)));
            }
            break;
        case 1: // replace a byte
            if (size > 0)
                input[Below(size)] = AnyByte();
            break;
        case 2: // insert a few bytes
            input.insert(at, Random(1 + Below(8)));
            break;
        case 3: // remove a piece
            if (at < size)
                input.remove(at, std::min(length, size - at));
            break;
        case 4: // double a piece
            if (at < size)
                input.insert(at, input.mid(at, length));
            break;
        case 5: { // repeat a piece many times: long chains and deep nesting
            if (at >= size)
                break;
            const QByteArray piece = input.mid(at, std::min<qsizetype>(length, 8));
            const qsizetype times = 1 + Below(std::max<qsizetype>(1, maxSize / 2 / piece.size()));
            input.insert(at, piece.repeated(std::min<qsizetype>(times, 100000)));
            break;
        }
        case 6: { // splice in a piece of another seed
            const QByteArray &other = m_seeds.at(Below(m_seeds.size()));
            const qsizetype from = Below(other.size());
            input.insert(at, other.mid(from, 1 + Below(other.size() - from)));
            break;
        }
        case 7: // cut the end
            input.truncate(at);
            break;
        default: { // wrap a piece in repeated openers and closers taken from the alphabet
            const QByteArray open = QByteArray(1, AnyByte());
            const QByteArray close = QByteArray(1, AnyByte());
            const qsizetype times = 1 + Below(2000);
            input = input.left(at) + open.repeated(times) + input.mid(at) + close.repeated(times);
            break;
        }
        }
        if (input.size() > maxSize)
            input.truncate(maxSize);
    }
    return input;
}

QByteArray TFuzzInput::Next(qsizetype maxSize)
{
    switch (Below(4)) {
    case 0:
        return Random(Below(std::min<qsizetype>(maxSize, 256) + 1));
    default: {
        const QByteArray seed
            = m_seeds.isEmpty() ? QByteArray() : m_seeds.at(Below(m_seeds.size()));
        return Mutated(seed, maxSize);
    }
    }
}
