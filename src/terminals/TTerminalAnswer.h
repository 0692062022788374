#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Rewrites the orders of the two weeks from the record lines the terminals answer with. A "Q"
// line carries the courses O, S and V, an "R" line SV, DS and R, each as fourteen day characters
// (week 1 Monday..Sunday, week 2 Monday..Sunday): a digit is the course of that number ordered,
// a capital letter the course of that selected symbol dispensed, "0" and "*" nothing.
// Each boarder's orders of the carried courses are deleted once and written anew in one
// transaction, so a failure never leaves a boarder half rewritten.
class TTerminalAnswer
{
public:
    using TLog = std::function<void(const QString &)>;
    using TKeepResponsive = std::function<void()>;

    // The templates: the delete takes the two weeks' first and last days, the boarder and the
    // course list; the insert the boarder, day, course, pieces ordered, pieces dispensed and
    // the source.
    TTerminalAnswer(const QString &deleteTemplate, const QString &insertTemplate, int sourceId,
                    TLog log = {});
    void SetKeepResponsive(TKeepResponsive keep) { m_keep = std::move(keep); }

    // 1 when every boarder was rewritten (or nothing needed it), 99 when one failed.
    int Apply(const QStringList &lines, const QDate &week1, const QDate &week2);
    // The boarders whose orders were rewritten by the last Apply.
    QList<int> RewrittenBoarders() const { return m_rewritten; }

    // The courses with a terminal symbol: symbol, number, selected symbol, id.
    struct TCourse
    {
        QString symbol;
        int number = 0;
        QString selected;
        int id = 0;
    };
    // The course a day character stands for among the courses of symbol: its id, 0 when no
    // course or more than one matches (nothing may then be written), -1 for "*".
    static int CourseFor(const QList<TCourse> &courses, const QString &symbol, QChar c);

private:
    struct TBoarderLines
    {
        int boarderId = 0;
        QStringList lines;
    };
    bool LoadCourses();
    bool RewriteBoarder(const TBoarderLines &boarder, const QDate &w1, const QDate &w2);
    void Log(const QString &text) const;

    QString m_deleteTemplate;
    QString m_insertTemplate;
    int m_sourceId;
    TLog m_log;
    TKeepResponsive m_keep;
    QList<TCourse> m_courses;
    QList<int> m_rewritten;
};
