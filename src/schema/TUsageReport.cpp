#include "TUsageReport.h"

#include "TNetVersion.h"
#include "base/SetIni.h"
#include "data/TADOQueryX.h"
#include "platform/HttpClient.h"

#include <QThread>

using namespace Qt::StringLiterals;

TUsageReport::~TUsageReport()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

QString TUsageReport::EnsureIdentifier()
{
    QString identifier = ReadSetIniString(u"System"_s, u"idt"_s);
    if (NetVersion::NeedsNewIdentifier(identifier)) {
        identifier = NetVersion::NewInstallationId(7);
        WriteSetIniString(u"System"_s, u"idt"_s, identifier);
    }
    return identifier.trimmed();
}

QString TUsageReport::SiteText()
{
    TADOQueryX query(nullptr, u"Report"_s);
    if (!query.OpenText(u"SELECT nazev, Ulice, obec, PSC FROM dodavatel WHERE provozovna = 1"_s)
        || !query.HasRecords())
        return {};
    return u"%1, %2, %3, %4"_s.arg(query.AsString(u"nazev"_s), query.AsString(u"Ulice"_s),
                                   query.AsString(u"obec"_s), query.AsString(u"PSC"_s));
}

void TUsageReport::Send(const QString &serviceAddress, const QString &programPath,
                        const QString &version, int timeoutMs)
{
    if (m_thread)
        return;
    const QString address = NetVersion::ReportAddress(serviceAddress, programPath,
                                                      EnsureIdentifier(), version, SiteText());
    m_thread
        = QThread::create([address, timeoutMs] { HttpClient::HttpGetText(address, timeoutMs); });
    m_thread->start();
}
