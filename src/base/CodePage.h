#pragma once

#include <QByteArray>
#include <QString>

// The program's single-byte code page (CP1250, as on the Czech seats whose files and databases
// this program shares) and the reading of text files that may carry a byte-order mark.
QByteArray ToProgramCodePage(const QString &text);
QString FromProgramCodePage(const QByteArray &bytes);
// True when every character of the text exists in the program's code page.
bool FitsProgramCodePage(const QString &text);
// A whole text file: UTF-16LE or UTF-8 when it starts with that mark, UTF-8 when its bytes are
// valid UTF-8, else the program's code page.
QString DecodeTextFile(const QByteArray &bytes);
