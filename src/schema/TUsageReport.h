#pragma once

#include <QString>

class QThread;

// The usage report sent to the version service at every start: the installation identifier, the
// program's path and version and the operating site. Its answer is read by nobody, so it goes off
// the user-interface thread and its failure stays silent. The object waits for the request (at
// most its time-out) when it is destroyed.
class TUsageReport
{
public:
    TUsageReport() = default;
    ~TUsageReport();
    TUsageReport(const TUsageReport &) = delete;
    TUsageReport &operator=(const TUsageReport &) = delete;

    // Set.ini [System] idt, made anew and written back when it is empty or the shipped one; the
    // event log writes the same.
    static QString EnsureIdentifier();
    // "name, street, town, postcode" of the operating site (dodavatel with provozovna = 1).
    static QString SiteText();

    // Reads the site on the calling thread's connection, then sends the report from a thread of
    // its own.
    void Send(const QString &serviceAddress, const QString &programPath, const QString &version,
              int timeoutMs = 5000);

private:
    QThread *m_thread = nullptr;
};
