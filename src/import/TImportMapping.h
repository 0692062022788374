#pragma once

#include "TImportRecords.h"

#include <QStringList>

// The five value mappings of a delimited import (category, group, class, payment method and
// serving point onto their code lists), given the code lists as rows. No database.
class TImportMapping
{
public:
    enum TMode { ByChoice = 0, UseSelected = 1, AddToList = 2 };

    struct TCodeItem
    {
        int id = 0;
        QString text;
    };

    struct TMap
    {
        int mode = ByChoice;
        bool inFile = false;
        QStringList fileTexts;    // "Soubor :" in order of first appearance
        QStringList ids;          // the id each file text is mapped to, as text; blank unmapped
        QList<TCodeItem> codeList; // "Číselník :"
        int selectedId = 0;       // the code-list item chosen for mode 1; 0 none
    };

    // What a row's text resolves to: an id, or (mode 2) a text to add to the code list first.
    struct TResolved
    {
        int id = 0;
        QString addText; // not empty: the item is added inside the write and its id used

        bool operator==(const TResolved &) const = default;
    };

    TMap &Map(TCodeList list) { return m_maps[int(list)]; }
    const TMap &Map(TCodeList list) const { return m_maps[int(list)]; }

    // Whether the list takes the third mode (payment method and serving point).
    static bool CanAdd(TCodeList list)
    {
        return list == TCodeList::ZpusobPlatby || list == TCodeList::Vydejna;
    }

    // A new preview's texts: the ids are cleared, mode 0 when the column is in the file, else 1.
    void SetFileTexts(TCodeList list, const QStringList &texts, bool inFile);
    // Maps the file text at `index` to the item; the ids are padded with blanks up to it.
    void SetId(TCodeList list, int index, int id);
    // The id the file text at `index` carries; 0 when blank.
    int IdAt(TCodeList list, int index) const;

    // The mapping as the settings keep it: each file text with its id ("text=id", the text
    // percent-encoded, pairs joined by commas).
    QString SavedIds(TCodeList list) const;
    // Restores a saved mapping by the file texts, whatever their order in the new file; returns
    // the texts it does not know (left unmapped). A mapping saved by position (an older
    // version's) knows no text: applied to texts in another order it would map them wrongly.
    QStringList LoadIds(TCodeList list, const QString &saved);
    // The texts the last loaded mapping did not know and that are still unmapped while the
    // rows take their item by text: the import refuses to write them as no item at all.
    QStringList Unmapped(TCodeList list) const;

    // Maps every file text to the item of the same text (case and outer blanks ignored); in
    // mode 2 lists the texts with no item are added. Returns the texts left without an item.
    QStringList MapByText(TCodeList list);

    // The row's id for the list by its mode.
    TResolved Resolve(TCodeList list, const QString &text) const;

    // The Set.ini keys of the saved ids and of the column map.
    static QString SettingsKey(TCodeList list);
    static QString ColumnsKey() { return QStringLiteral("ImpForIndex"); }

private:
    std::array<TMap, kCodeListCount> m_maps;
    std::array<QStringList, kCodeListCount> m_unknown; // by the last LoadIds
};
