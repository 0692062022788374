/*
 * Converts one option's variant value, which may hold a bool, a number or a text from a store or a
 * control, into the boolean, integer or text asked for; TypedValue picks the kind from VCLType.
 * The static functions map each type to its name, the control property it binds to and the column
 * type it gets in an options table.
 */
#include "TNastaveniItem.h"

#include "TFormat.h"

using namespace Qt::StringLiterals;

void TNastaveniItem::SetSection(const QString &section)
{
    // A section is never empty, so file stores always get a section name.
    m_section = section.isEmpty() ? u"Data"_s : section;
}

void TNastaveniItem::SetValueName(const QString &name)
{
    // The store name follows only while both are equal; on a new item both are empty, so the first
    // call sets both. Renaming "Foo" to "Bar" moves a store name "Foo" to "Bar" but keeps "Col".
    if (m_storeName == m_valueName)
        m_storeName = name;
    m_valueName = name;
}

bool TNastaveniItem::AsBoolean() const
{
    if (!Value.isValid() || Value.isNull())
        return false;
    if (Value.typeId() == QMetaType::QString) {
        // Texts come from the registry and from text properties: "True"/"False" or a number.
        const QString text = Value.toString().trimmed();
        if (text.compare(u"true"_s, Qt::CaseInsensitive) == 0)
            return true;
        // "1" or "-5" give true; "0", "False" and any non-numeric text parse as 0 and give false.
        return text.toLongLong() != 0;
    }
    return Value.toBool();
}

int TNastaveniItem::AsInteger() const
{
    if (!Value.isValid() || Value.isNull())
        return 0;
    switch (Value.typeId()) {
    case QMetaType::Bool:
        return Value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
        // Rounded, not truncated: 2.5 gives 3 and 2.4 gives 2.
        return qRound(Value.toDouble());
    case QMetaType::QString:
        // Non-numeric text gives 0.
        return Value.toString().trimmed().toInt();
    default:
        return Value.toInt();
    }
}

QString TNastaveniItem::AsString() const
{
    if (!Value.isValid() || Value.isNull())
        return {};
    // "True" and "False" are the texts AsBoolean reads back as true and false.
    if (Value.typeId() == QMetaType::Bool)
        return Value.toBool() ? u"True"_s : u"False"_s;
    return Value.toString();
}

QVariant TNastaveniItem::TypedValue() const
{
    switch (VCLType) {
    case TVCLType::tv_Checked:
        return AsBoolean();
    case TVCLType::tv_ItemIndex:
    case TVCLType::tv_Value:
        // A null integer stays null instead of becoming 0.
        return Value.isValid() && !Value.isNull() ? QVariant(AsInteger()) : QVariant();
    case TVCLType::tv_Caption:
    case TVCLType::tv_Text:
        break;
    }
    return AsString();
}

QString TNastaveniItem::DisplayName() const
{
    if (m_valueName.isEmpty())
        return FormatText(u"Bez názvu index %0:d"_s, {m_index});
    // The pointer can go null once the control is destroyed; it is read once for both parts.
    const QObject *component = m_component;
    // %4 and %5 carry the component's name and class before the bracket; both are empty without a
    // component.
    return FormatText(
        u"%0:s%4:s%5:s [%1:s, %2:s, %3:s]"_s,
        {m_valueName, m_storeName, VCLTypeName(VCLType), StoreTypeName(StoreType),
         component ? u", "_s + component->objectName() : QString(),
         component ? u"("_s + QString::fromLatin1(component->metaObject()->className()) + u')'
                   : QString()});
}

QString TNastaveniItem::VCLTypeName(TVCLType type)
{
    switch (type) {
    case TVCLType::tv_Caption:
        return u"tv_Caption"_s;
    case TVCLType::tv_Checked:
        return u"tv_Checked"_s;
    case TVCLType::tv_ItemIndex:
        return u"tv_ItemIndex"_s;
    case TVCLType::tv_Text:
        return u"tv_Text"_s;
    case TVCLType::tv_Value:
        return u"tv_Value"_s;
    }
    return {};
}

QString TNastaveniItem::StoreTypeName(TStoreType type)
{
    switch (type) {
    case TStoreType::stDAT:
        return u"stDAT"_s;
    case TStoreType::stGlobalDB:
        return u"stGlobalDB"_s;
    case TStoreType::stINI:
        return u"stINI"_s;
    case TStoreType::stREG:
        return u"stREG"_s;
    case TStoreType::stUserDB:
        return u"stUserDB"_s;
    }
    return {};
}

QString TNastaveniItem::PropertyName(TVCLType type)
{
    switch (type) {
    case TVCLType::tv_Caption:
        return u"Caption"_s;
    case TVCLType::tv_Checked:
        return u"Checked"_s;
    case TVCLType::tv_ItemIndex:
        return u"ItemIndex"_s;
    case TVCLType::tv_Text:
        return u"Text"_s;
    case TVCLType::tv_Value:
        return u"Value"_s;
    }
    return {};
}

QString TNastaveniItem::ColumnType(TVCLType type)
{
    switch (type) {
    case TVCLType::tv_Caption:
        return u"VARCHAR(50)"_s;
    case TVCLType::tv_Checked:
        return u"TINYINT UNSIGNED NOT NULL DEFAULT 0"_s;
    case TVCLType::tv_ItemIndex:
    case TVCLType::tv_Value:
        return u"INTEGER"_s;
    case TVCLType::tv_Text:
        return u"VARCHAR(250)"_s;
    }
    return {};
}
