/*
 * Relays each posted notification as a signal from one shared, lazily created instance.
 */
#include "TQueryNotifier.h"

TQueryNotifier &TQueryNotifier::Instance()
{
    static TQueryNotifier notifier;
    return notifier;
}

void TQueryNotifier::Post(int message, TADOQueryX *query, qint64 param)
{
    emit Notified(message, query, param);
}
