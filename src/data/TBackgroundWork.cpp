/*
 * Runs work on a fresh thread while the user-interface thread keeps handling events, and posts
 * calls to that thread. Without an application, or when called off that thread, both run their
 * call inline.
 */
#include "TBackgroundWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>

void TBackgroundWork::OnUserInterfaceThread(const std::function<void()> &call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        call();
        return;
    }
    // Queued to the application object, so the call runs later on that object's thread, in its
    // event loop.
    QMetaObject::invokeMethod(app, call, Qt::QueuedConnection);
}

void TBackgroundWork::Run(const std::function<void()> &work, const TTick &tick)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    // A thread per run: its connection opens on first use and closes when the thread ends.
    std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    QTimer seconds;
    seconds.setInterval(1000);
    QObject::connect(&seconds, &QTimer::timeout, &loop, [&clock, &tick] {
        if (tick)
            tick(int(clock.elapsed() / 1000));
    });
    thread->start();
    seconds.start();
    // Skips the loop when the thread has already ended; wait then joins the thread before the
    // unique_ptr destroys it.
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
}
