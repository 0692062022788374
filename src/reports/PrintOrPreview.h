#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Prints lines on the printer of the system's list at `printerIndex` (the options keep the
// index), under the document title. Where that printer does not exist (none set up, or the list
// changed) the lines open in a print preview, from which the operator prints or saves a PDF.
// False when nothing was printed.
bool PrintOrPreviewLines(const QString &title, const QStringList &lines, int printerIndex,
                         QWidget *parent = nullptr);
