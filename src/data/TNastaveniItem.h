#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

// Where an option is kept: the settings file, the shared options table, the ini file, the
// registry or the per-user options table.
enum class TStoreType { stDAT, stGlobalDB, stINI, stREG, stUserDB };

// What kind of value an option holds and which property of its control it binds to:
// Caption and Text hold texts, Checked a boolean, ItemIndex and Value integers.
enum class TVCLType { tv_Caption, tv_Checked, tv_ItemIndex, tv_Text, tv_Value };

// One option of an options component: its value, where it is stored and the control it is
// shown in.
class TNastaveniItem
{
public:
    // When true, every lookup of the item reloads it from its store first.
    bool Active = false;
    TStoreType StoreType = TStoreType::stDAT;
    TVCLType VCLType = TVCLType::tv_Text;
    // Text, integer or boolean; an invalid variant is a null value.
    QVariant Value;

    // The bound control; it may be none, and it may go away before the item does.
    QObject *Component() const { return m_component; }
    void SetComponent(QObject *component) { m_component = component; }

    // The section in the settings file or ini file; an empty one is kept as "Data".
    QString Section() const { return m_section; }
    void SetSection(const QString &section);

    // The name the program looks the item up by.
    QString ValueName() const { return m_valueName; }
    // The store name follows when it equalled the old value name.
    void SetValueName(const QString &name);
    // The key or column in the store.
    QString StoreName() const { return m_storeName; }
    void SetStoreName(const QString &name) { m_storeName = name; }

    // The value converted; an empty or null value gives false, 0 or an empty text.
    bool AsBoolean() const;
    int AsInteger() const;
    QString AsString() const;
    void SetAsBoolean(bool value) { Value = value; }
    void SetAsInteger(int value) { Value = value; }
    void SetAsString(const QString &value) { Value = value; }
    // The value in the kind VCLType gives it (boolean, integer or text), null kept for integers.
    QVariant TypedValue() const;

    // The position in its component.
    int Index() const { return m_index; }
    // "ConnString, editConn(QLineEdit) [ConnString, tv_Text, stINI]"; "Bez názvu index 3" for
    // an item without a value name.
    QString DisplayName() const;

    static QString VCLTypeName(TVCLType type);
    static QString StoreTypeName(TStoreType type);
    // The control property the type binds to, as the seats' window definitions name it.
    static QString PropertyName(TVCLType type);
    // The column an options table gets for the type.
    static QString ColumnType(TVCLType type);

private:
    friend class TNastaveniX;

    QPointer<QObject> m_component;
    QString m_section = QStringLiteral("Data");
    QString m_valueName;
    QString m_storeName;
    int m_index = 0;
};
