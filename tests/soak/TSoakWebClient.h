#pragma once

#include "TSoakModel.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <random>

class TSoakLedger;

// A boarder's browser for the soak: on a thread of its own it logs in over HTTP as one of the
// shared group (whose orders the seats type at the same moment), orders and cancels single
// meals, and reads every acknowledged change back from the database into the model's check.
class TSoakWebClient
{
public:
    struct TSetup
    {
        int client = 0; // from 1
        int operations = 0;
        unsigned seed = 0;
        quint16 port = 0;
        QList<int> boarders;     // the shared group, whose log-ins follow
        QStringList logins;      // name of each
        QStringList passwords;   // and password
        QDate first;
        QDate last;
    };

    TSoakWebClient(TSetup setup, TSoakLedger &ledger, TSoakModel &model);

    void Run();

    static QStringList Kinds();

private:
    struct TReply
    {
        int status = 0; // 0: no answer
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
    };
    TReply Send(const QByteArray &raw);
    TReply Get(const QString &path, const QByteArray &cookie);
    TReply Post(const QString &path, const QByteArray &form, const QByteArray &cookie);
    // Logs in as the boarder at `index`; the session's cookie and form token are kept.
    bool LogIn(int index);
    // One meal ordered (pieces > 0) or cancelled (0); false with m_error on a failure,
    // m_refusal when the page refused it.
    bool Order(int index, int pieces);

    TSetup m_setup;
    TSoakLedger &m_ledger;
    TSoakModel &m_model;
    std::mt19937 m_random;
    QHash<int, QByteArray> m_cookies;
    QHash<int, QByteArray> m_tokens;
    QString m_error;
    QString m_refusal;
    int m_op = 0;
};
