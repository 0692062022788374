#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class TGlobalStatus;

// "Export počtů jídel": a range of days picked in the calendar (a click, then Shift+click for
// the other end) and its meal counts handed to the stock keeping.
class TfExportPoctu : public QDialog
{
    Q_OBJECT

public:
    TfExportPoctu(QString mainSetFile, TGlobalStatus *status, QWidget *parent = nullptr);

    // Both ends of the range (today at the start).
    void SetRange(const QDate &first, const QDate &last);
    QDate First() const { return m_first; }
    QDate Last() const { return m_last; }
    // "Provést": the export of the range, asking before it replaces earlier counts.
    void Run();

private:
    void Picked(const QDate &date);
    void Mark();

    QString m_mainSetFile;
    TGlobalStatus *m_status = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QDate m_first, m_last, m_anchor;
};
