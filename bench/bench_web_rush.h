#pragma once

#include <QString>
#include <QTextStream>

// The deadline rush: 2,000 boarders of the generator's canteen, each with a web log-in, arrive
// over five minutes at random moments (a fixed seed) and each fetches the log-in form, logs in,
// opens next month and changes ten orders by its buttons, against two `velimo web` processes
// behind HAProxy as the shipped example sets it up, all on loopback. Printed: the median and
// 99th percentile of the order changes (target at most 300 ms), of the log-ins (target at most
// 1.5 s) and of the month page, the share of answers other than 2xx/3xx with the 5xx among them
// (target none), and the orders the database holds afterwards. A shorter `seconds` keeps the
// pace and sends fewer boarders. False when the set-up failed or a 5xx or no answer came.
bool RunRushBench(const QString &dataSource, double seconds, QTextStream &out);
