/*
 * Rewrites the example line by line. Lines that need root, syslog or a certificate are dropped,
 * the port-80 bind moves to the given loopback port, and the example's server lines are replaced
 * with one per given port.
 */
#include "THaproxyExample.h"

QByteArray THaproxyExample::OnLoopback(const QByteArray &example, quint16 front,
                                       const QList<quint16> &servers)
{
    QByteArray out;
    qsizetype listed = 0;
    for (const QByteArray &line : example.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("chroot") || trimmed.startsWith("user ")
            || trimmed.startsWith("group ") || trimmed == "daemon"
            || trimmed.startsWith("log /dev/log") || trimmed.startsWith("bind :443")
            || trimmed.startsWith("http-request redirect"))
            continue;
        if (trimmed.startsWith("bind :80")) {
            out += "    bind 127.0.0.1:" + QByteArray::number(front) + '\n';
        } else if (trimmed.startsWith("server web")) {
            // The example's server lines give way to ours, as many as there are.
            if (listed == 0) {
                // The first server line emits all of ours. Later ones are dropped but still
                // counted. Example: three example lines and ports {8001, 8002} give web1 and web2,
                // listed reaches 3, and the output is kept.
                for (qsizetype i = 0; i < servers.size(); ++i)
                    out += "    server web" + QByteArray::number(i + 1)
                           + " 127.0.0.1:" + QByteArray::number(servers.at(i)) + " check\n";
            }
            ++listed;
        } else {
            out += line + '\n';
        }
    }
    return listed >= servers.size() ? out : QByteArray();
}
