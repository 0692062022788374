#pragma once

#include <QList>
#include <QString>

#include <functional>

// The program-wide status display of long operations: the status text in the waiting window and
// in the status-bar panels of the open windows, the progress bar, and the progress text of
// multi-statement runs. One object for the program; the windows attach themselves to it.
// User-interface thread only; every operation lets pending events be processed so that the
// change is painted while the caller keeps working.
class TGlobalStatus
{
public:
    // What the display needs of the waiting window.
    class TWindow
    {
    public:
        virtual ~TWindow() = default;
        virtual void SetStatusText(const QString &text) = 0;
        virtual bool IsShown() const = 0;
        virtual void ShowWindow() = 0;
        virtual void HideWindow() = 0;
        virtual bool ProgressShown() const = 0;
        virtual void ShowProgress() = 0;
        virtual void HideProgress() = 0;
        virtual void SetProgressValue(int value) = 0;
    };

    // A status-bar panel that repeats the status text. It leaves the display it joined when it
    // is destroyed, so a window that goes takes its panels along.
    class TMirror
    {
    public:
        virtual ~TMirror();
        // False while the panel's window is hidden: the text is then left alone.
        virtual bool Mirrors() const = 0;
        virtual void ShowStatusText(const QString &text) = 0;

    private:
        friend class TGlobalStatus;
        TGlobalStatus *m_joined = nullptr;
    };

    using TTextSink = std::function<void(const QString &)>;

    TGlobalStatus() = default;
    ~TGlobalStatus();
    TGlobalStatus(const TGlobalStatus &) = delete;
    TGlobalStatus &operator=(const TGlobalStatus &) = delete;

    // The waiting window (nullptr: none; the texts then reach the panels only).
    void AttachWindow(TWindow *window) { m_window = window; }
    TWindow *Window() const { return m_window; }
    void Join(TMirror *mirror);
    void Leave(TMirror *mirror);
    qsizetype MirrorCount() const { return m_mirrors.size(); }

    // A text shows the window; an empty text hides it with its progress bar.
    void SetStatus(const QString &text);
    void ClearStatus() { SetStatus({}); }
    // -1 hides the bar and closes the window, -2 hides the bar only, 0 to 100 shows both and
    // sets the bar (other values are taken as the nearest of 0 and 100).
    void SetProgress(int value);
    void SetProgressOf(qint64 i, qint64 n) { SetProgress(PercentOf(i, n)); }
    // i × 100 ÷ n in whole percent, n = 0 taken as 1, kept within 0 to 100.
    static int PercentOf(qint64 i, qint64 n);

    // The multi-statement progress: the SQL progress window sets the sink; SqlProgress() is the
    // callback to hand to ExecMulti.
    void SetSqlProgressSink(TTextSink sink) { m_sqlProgress = std::move(sink); }
    void ShowSqlProgress(const QString &text);
    TTextSink SqlProgress();

private:
    TWindow *m_window = nullptr;
    QList<TMirror *> m_mirrors;
    TTextSink m_sqlProgress;
};
