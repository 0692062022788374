#pragma once

#include "platform/MailSender.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Delivery of the parents' notices waiting in weboznameni (`velimo notify send`): each row is
// made a whole e-mail (the canteen's name, the greeting, the unsubscribe link of its kind) and
// sent through the canteen's SMTP server. Sent rows are marked sent; an address the server
// refuses for good is marked refused and not tried again; while the server is out of reach or
// answers "later", the row waits and is tried again after a growing pause (1 minute, doubled
// up to an hour), for three days. A password-reset link not sent within its 30 minutes is never
// sent, and its text is blanked once sent. One run at a time: a second finds the named lock held
// and leaves, so no message goes twice.
class TNoticeDelivery
{
public:
    struct TSettings
    {
        MailSender::TServer server;
        QString sender;     // the From address
        QString canteen;    // the canteen's name, in From and at the foot
        QString webAddress; // where the ordering pages are, for the links; without the "/"
    };

    // The shared settings (tnastaveni: PostaServer, PostaPort, PostaUzivatel, PostaOdesilatel,
    // WebAdresa; the canteen's name from its supplier row) with the password from the file (the
    // seat's Set.ini [Posta] HesloSoubor unless given), which only its owner may read. Nothing,
    // and why, when something is missing.
    static std::optional<TSettings> Read(const QString &passwordFile, const QString &caFile,
                                         QString *problem);

    struct TRun
    {
        bool ok = false;
        bool busy = false; // another run holds the lock
        int sent = 0;
        int refused = 0;
        int deferred = 0;
        int expired = 0;
        QString error;
    };
    static TRun Deliver(const TSettings &settings, const QDateTime &now);

    // The waiting and the failed notices, one line each, for `velimo notify list`.
    static std::optional<QStringList> List();

    // The pause before the try after `tries` failed ones.
    static qint64 PauseSeconds(int tries);
    static constexpr qint64 GiveUpSeconds = 3 * 24 * 3600;
    static constexpr qint64 ResetValidSeconds = 30 * 60;
};
