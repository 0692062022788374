#pragma once

#include <QString>

// Plain HTTP GET of a text and download of a file, synchronous with a time-out. Neither call
// ever raises: a server that cannot be reached gives an empty text or false.
namespace HttpClient {

constexpr int DefaultTimeoutMs = 30000;

// The most of a text answer that is read: an answer is a few lines, a server sending more is
// not believed beyond it.
constexpr qint64 TextLimit = 64 * 1024;
// The largest file a download takes by default.
constexpr qint64 DefaultFileLimit = qint64(256) * 1024 * 1024;

// Prefixes "http://" when the address has no scheme; returns the body as text (UTF-8 when it
// reads as such, else CP1250; at most TextLimit bytes of it), or an empty text when the request
// fails.
QString HttpGetText(const QString &address, int timeoutMs = DefaultTimeoutMs);

// Downloads the address into the file, streamed as it arrives; the file is there only when the
// whole body arrived with a success status, no larger than maxBytes (the transfer is aborted
// past it) and, when expectedSize is not negative, of exactly that size. True on success.
bool DownloadFile(const QString &address, const QString &fileName,
                  int timeoutMs = DefaultTimeoutMs, qint64 maxBytes = DefaultFileLimit,
                  qint64 expectedSize = -1);

} // namespace HttpClient
