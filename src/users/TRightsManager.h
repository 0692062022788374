#pragma once

#include <QString>

// The logged-in operator and his rights: a text of 45 positions, "1" where the right with that
// code (counted from 1) is granted. Every command asks HasRight; a repeated question for the
// same code is answered from a one-entry cache.
class TRightsManager
{
public:
    static constexpr int RightCount = 45;

    bool HasRight(int code) const;
    void SetRights(const QString &rightsText);
    QString RightsText() const { return m_rightsText; }

    quint16 UserId() const { return m_userId; }
    QString UserName() const { return m_userName; }
    void SetUser(quint16 id, const QString &name)
    {
        m_userId = id;
        m_userName = name;
    }

    // Who is logged in, to be put back when a change of operator fails.
    struct TSignedIn
    {
        quint16 id = 0;
        QString name;
        QString rights;
    };
    TSignedIn SignedIn() const { return {m_userId, m_userName, m_rightsText}; }
    void Restore(const TSignedIn &signedIn)
    {
        SetUser(signedIn.id, signedIn.name);
        SetRights(signedIn.rights);
    }

    // Filled up with "0" on the right to 45 characters; a longer text stays as it is.
    static QString NormalizeRights(const QString &text);
    // A text of "0" and "1" (or empty) normalized; any other text is the older scrambled form
    // and is unscrambled ("<Error Decrypting>" when it cannot be).
    static QString DecodeRights(const QString &text);

private:
    QString m_rightsText = QString(RightCount, u'0');
    mutable int m_lastCode = -1;
    mutable bool m_lastAnswer = false;
    quint16 m_userId = 0;
    QString m_userName;
};
