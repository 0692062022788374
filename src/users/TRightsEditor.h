#pragma once

#include <QString>
#include <QStringList>

// What the rights dialog shows of one operator: the captions of the rights he has and of those
// he lacks, moved between the two lists by the operator, and the rights text built back from
// them. Free of widgets, so the dialog only mirrors the two lists.
class TRightsEditor
{
public:
    static constexpr int ShownRights = 42;

    // Shows the stored rights text (decoded; positions past its end count as not granted).
    void Load(const QString &storedRights);
    QStringList Assigned() const;
    QStringList Available() const;
    // Moves the caption to the other list.
    void Toggle(const QString &caption);
    void AssignAll();
    void RemoveAll();
    // 42 characters: "1" at the code of every assigned caption.
    QString Build() const;
    // True when positions 1 to 42 differ from what Load showed.
    bool Changed() const;
    // The text to store: Build() filled up to 45 with "0".
    QString TextToSave() const;

private:
    QStringList m_assigned;
    QString m_loaded = QString(ShownRights, u'0');
};
