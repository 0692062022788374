#pragma once

#include "reports/TReportDefinition.h"

#include <QString>
#include <QStringList>

class QWidget;

// A report of plain lines under a title, one line a row.
// `qrText`: a QR code printed under the lines (a payment code on an access sheet); empty: none.
TReportDefinition LinesReport(const QString &title, const QString &qrText = {});

// Prints lines on the printer of the system's list at `printerIndex` (the options keep the
// index), under the document title. Where that printer does not exist (none set up, or the list
// changed) the lines open in the report preview, from which the operator prints or saves them.
// False when nothing was printed.
bool PrintOrPreviewLines(const QString &title, const QStringList &lines, int printerIndex,
                         QWidget *parent = nullptr);
