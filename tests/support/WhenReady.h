#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Acts once when the condition holds, polling every 20 ms, also while a modal window runs its
// own event loop: how a test answers a window that a command opens and waits on.
inline void WhenReady(QObject *context, std::function<bool()> ready, std::function<void()> act)
{
    auto *timer = new QTimer(context);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, context, [timer, ready, act] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}
