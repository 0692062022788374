#pragma once

#include <QString>

// Plain HTTP GET of a text and download of a file, synchronous with a time-out. Neither call
// ever raises: a server that cannot be reached gives an empty text or false.
namespace HttpClient {

constexpr int DefaultTimeoutMs = 30000;

// Prefixes "http://" when the address has no scheme; returns the body as text (UTF-8 when it
// reads as such, else CP1250), or an empty text when the request fails.
QString HttpGetText(const QString &address, int timeoutMs = DefaultTimeoutMs);

// Downloads the address into the file (written only when the whole body arrived with a
// success status); true on success.
bool DownloadFile(const QString &address, const QString &fileName,
                  int timeoutMs = DefaultTimeoutMs);

} // namespace HttpClient
