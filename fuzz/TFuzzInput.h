#pragma once

#include <QByteArray>
#include <QList>

#include <random>

// Makes the inputs of the hostile-input loop: random bytes from an alphabet rich in the
// characters the readers give meaning to, and mutations of known good inputs (flipped, inserted,
// removed, doubled and many times repeated pieces, splices of two inputs), so that long chains,
// deep nesting and cut or stray bytes all come up within seconds.
class TFuzzInput
{
public:
    TFuzzInput(QList<QByteArray> seeds, QByteArray alphabet, quint64 seed);

    // The next input, at most maxSize bytes long.
    QByteArray Next(qsizetype maxSize);

private:
    QByteArray Random(qsizetype size);
    QByteArray Mutated(QByteArray input, qsizetype maxSize);
    qsizetype Below(qsizetype bound);
    char AnyByte();

    QList<QByteArray> m_seeds;
    QByteArray m_alphabet;
    std::mt19937_64 m_random;
};
