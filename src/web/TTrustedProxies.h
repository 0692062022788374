#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

// The reverse proxies (nginx, HAProxy) whose word on the client's address is taken. Behind a proxy
// every connection comes from the proxy; the proxy appends the address it took the request from
// to "X-Forwarded-For", so the last entry that no trusted proxy wrote is the client. Whatever a
// client writes into the header itself stands to the left of that and is never read. A request
// that does not come from a trusted proxy is its own peer's, whatever the header says.
class TTrustedProxies
{
public:
    void Add(const QHostAddress &proxy);
    bool IsEmpty() const { return m_proxies.isEmpty(); }
    bool Trusts(const QHostAddress &address) const;

    // The client's address of a request from `peer` with the X-Forwarded-For text (the header's
    // fields joined by commas); the peer's own when it is no trusted proxy or the header names no
    // address.
    QString ClientOf(const QHostAddress &peer, const QByteArray &forwardedFor) const;

private:
    QList<QHostAddress> m_proxies;
};
