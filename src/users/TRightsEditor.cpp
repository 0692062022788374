/*
 * Keeps one piece of state, the list of assigned captions. Load fills it from a stored text, and
 * Toggle, AssignAll and RemoveAll change it. Available, Build, Changed and TextToSave are all
 * worked out from that list against the catalogue.
 */
#include "TRightsEditor.h"

#include "RightsCatalogue.h"
#include "TRightsManager.h"

void TRightsEditor::Load(const QString &storedRights)
{
    // A text that cannot be decoded comes back as "<Error Decrypting>", which holds no "1", so no
    // caption starts out assigned.
    const QString decoded = TRightsManager::DecodeRights(storedRights)
                                .leftJustified(ShownRights, u'0');
    m_assigned.clear();
    for (const TRightEntry &entry : RightsCatalogue()) {
        if (decoded.at(entry.code - 1) == u'1')
            m_assigned.append(entry.caption);
    }
    // The snapshot is taken through Build, so Changed compares two texts built the same way, and
    // positions past 42 appear in neither.
    m_loaded = Build();
}

QStringList TRightsEditor::Assigned() const
{
    QStringList list = m_assigned;
    list.sort(Qt::CaseInsensitive);
    return list;
}

QStringList TRightsEditor::Available() const
{
    QStringList list;
    for (const TRightEntry &entry : RightsCatalogue()) {
        if (!m_assigned.contains(entry.caption))
            list.append(entry.caption);
    }
    list.sort(Qt::CaseInsensitive);
    return list;
}

void TRightsEditor::Toggle(const QString &caption)
{
    // A caption that is found is removed and nothing more happens. One that is not found is added
    // only when the catalogue knows it, so an unknown caption changes nothing.
    if (m_assigned.removeAll(caption) > 0)
        return;
    for (const TRightEntry &entry : RightsCatalogue()) {
        if (entry.caption == caption)
            m_assigned.append(caption);
    }
}

void TRightsEditor::AssignAll()
{
    m_assigned.clear();
    for (const TRightEntry &entry : RightsCatalogue())
        m_assigned.append(entry.caption);
}

void TRightsEditor::RemoveAll()
{
    m_assigned.clear();
}

QString TRightsEditor::Build() const
{
    QString text(ShownRights, u'0');
    for (const TRightEntry &entry : RightsCatalogue()) {
        // A catalogue entry with a code above 42 can show as assigned after Load, but it is never
        // written back.
        if (m_assigned.contains(entry.caption) && entry.code <= ShownRights)
            text[entry.code - 1] = u'1';
    }
    return text;
}

bool TRightsEditor::Changed() const
{
    return Build() != m_loaded;
}

QString TRightsEditor::TextToSave() const
{
    return TRightsManager::NormalizeRights(Build());
}
