#pragma once

#include <QByteArray>
#include <QList>

// The shipped HAProxy example (packaging/examples/haproxy.cfg) made runnable on loopback by a
// user without a certificate: no chroot, user, daemon mode, syslog or TLS front, the front on a
// port of 127.0.0.1 and the example's `velimo web` servers on the ports given. The cluster test
// and the web benchmark both run it, so they measure and test what a canteen installs.
class THaproxyExample
{
public:
    // The configuration; empty when the example lists fewer servers than `servers`.
    static QByteArray OnLoopback(const QByteArray &example, quint16 front,
                                 const QList<quint16> &servers);
};
