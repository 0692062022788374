#include "TTrustedProxies.h"

namespace {

// An IPv4 client on a socket that listens on IPv6 as well comes as "::ffff:a.b.c.d".
QString Text(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : address.toString();
}

// An entry of the header: an address, perhaps "[v6]" or with a port.
QHostAddress Entry(QByteArray text)
{
    text = text.trimmed();
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        text = close > 0 ? text.mid(1, close - 1) : QByteArray();
    } else if (text.count(':') == 1) {
        text = text.left(text.indexOf(':'));
    }
    return QHostAddress(QString::fromLatin1(text));
}

} // namespace

void TTrustedProxies::Add(const QHostAddress &proxy)
{
    if (!proxy.isNull() && !Trusts(proxy))
        m_proxies.append(proxy);
}

bool TTrustedProxies::Trusts(const QHostAddress &address) const
{
    for (const QHostAddress &proxy : m_proxies) {
        if (proxy.isEqual(address, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

QString TTrustedProxies::ClientOf(const QHostAddress &peer, const QByteArray &forwardedFor) const
{
    if (!Trusts(peer))
        return Text(peer);
    const QList<QByteArray> entries = forwardedFor.split(',');
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const QHostAddress entry = Entry(entries.at(i));
        // What no proxy of ours wrote cannot be taken, nor anything left of it.
        if (entry.isNull())
            break;
        if (!Trusts(entry))
            return Text(entry);
    }
    return Text(peer);
}
