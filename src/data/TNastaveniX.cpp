/*
 * Keeps a list of option items, moves their values between five kinds of stores and binds them to
 * controls through Qt properties. LoadConf and SaveConf each run one TPass that opens a store when
 * its first item needs it and closes every store when the pass ends; items whose store is not
 * configured are skipped. SetVCL writes values into the bound controls and GetVCL reads them back;
 * both throw TNastaveniError when a control lacks a matching property. Item finds an option by
 * value name, reloading it first when Active. Each phase is framed by a before and an after
 * signal.
 */
#include "TNastaveniX.h"

#include "TADOQueryX.h"
#include "TDbConnection.h"
#include "TFormat.h"
#include "base/SeatFiles.h"
#include "base/RegistryStore.h"
#include "base/TDataFile.h"
#include "base/TIniFile.h"

#include <QFileInfo>
#include <QList>
#include <QMetaProperty>

using namespace Qt::StringLiterals;

namespace {

enum class TKind { Boolean, Integer, Text };

// Caption and Text both fall through to text.
TKind KindOf(TVCLType type)
{
    switch (type) {
    case TVCLType::tv_Checked:
        return TKind::Boolean;
    case TVCLType::tv_ItemIndex:
    case TVCLType::tv_Value:
        return TKind::Integer;
    case TVCLType::tv_Caption:
    case TVCLType::tv_Text:
        break;
    }
    return TKind::Text;
}

TSqlFragment Identifier(const QString &name)
{
    // Backticks are removed before quoting, so a name "a`b" becomes `ab` and can never close the
    // quotes.
    return TSqlFragment{u'`' + QString(name).remove(u'`') + u'`'};
}

// The Qt properties that play the part of each bound property, in the order they are tried:
// a label's or button's "text", a group box's "title", a combo box's "currentIndex" or editable
// "currentText", a list's "currentRow", a memo's "plainText".
QList<const char *> QtPropertyNames(TVCLType type)
{
    // The first listed name the control has, and can read or write as needed, wins; a line edit
    // answers "text", a combo box "currentIndex".
    switch (type) {
    case TVCLType::tv_Caption:
        return {"text", "title"};
    case TVCLType::tv_Checked:
        return {"checked"};
    case TVCLType::tv_ItemIndex:
        return {"currentIndex", "currentRow"};
    case TVCLType::tv_Text:
        return {"text", "currentText", "plainText"};
    case TVCLType::tv_Value:
        return {"value"};
    }
    return {};
}

std::optional<QMetaProperty> BoundProperty(const QObject &control, TVCLType type, bool writing)
{
    const QMetaObject *meta = control.metaObject();
    for (const char *name : QtPropertyNames(type)) {
        const int index = meta->indexOfProperty(name);
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        // A matching but read-only property is skipped while writing, and the next name is tried.
        if (writing ? property.isWritable() : property.isReadable())
            return property;
    }
    return std::nullopt;
}

TNastaveniError MissingProperty(const TNastaveniItem &item)
{
    // Called only for items with a control, so Component() is not null here.
    return TNastaveniError(u"Chyba pole \""_s + item.DisplayName() + u"\".\nKomponenta \""_s
                           + item.Component()->objectName() + u"\"\nnemá zveřejněnou vlastnost \""_s
                           + TNastaveniItem::PropertyName(item.VCLType) + u"\"."_s);
}

} // namespace

// Stored as UTF-8 in the standard exception; Message converts it back.
TNastaveniError::TNastaveniError(const QString &message)
    : std::runtime_error(message.toStdString())
{}

QString TNastaveniError::Message() const
{
    return QString::fromStdString(what());
}

// The stores of one load or save pass, each opened when its first item needs it and closed when
// the pass ends.
class TNastaveniX::TPass
{
public:
    explicit TPass(const TNastaveniX &owner)
        : m_owner(owner)
    {}

    // Set by any store that cannot be opened or written; the pass still goes on with the remaining
    // items.
    bool failed = false;

    // Nothing for reading when the file does not exist: its items keep their values.
    TDataFile *Dat(bool writing)
    {
        if (!m_dat) {
            const QString fileName = InProgramFolder(m_owner.m_datFile);
            // Reading never creates the file. The file is opened once per pass, in the mode of the
            // first call; a load pass only reads and a save pass only writes, so the mode fits
            // every item.
            if (!writing && !QFileInfo::exists(fileName))
                return nullptr;
            m_dat.emplace(fileName,
                          writing ? TDataFile::TAccess::ReadWrite : TDataFile::TAccess::ReadOnly);
        }
        return &*m_dat;
    }

    TIniFile &Ini()
    {
        if (!m_ini)
            m_ini.emplace(InProgramFolder(m_owner.m_iniFile));
        return *m_ini;
    }

    RegistryStore *Registry(bool writing)
    {
        // Tried once per pass: a key that fails to open gives null to every later registry item of
        // the pass.
        if (!m_registryTried) {
            m_registryTried = true;
            // Only stREG items reach here, and Available passes them only when a root is set.
            m_registry.emplace(*m_owner.m_regRoot);
            const bool open = writing ? m_registry->OpenKey(m_owner.m_regKey, true)
                                      : m_registry->OpenKeyReadOnly(m_owner.m_regKey);
            if (!open)
                m_registry.reset();
        }
        return m_registry ? &*m_registry : nullptr;
    }

    // The open table of the store; nothing when it could not be opened (shown once).
    TADOQueryX *Table(bool user)
    {
        const int i = user ? 1 : 0;
        // Opened once per pass, so a table that fails sets failed a single time and later items
        // just get null.
        if (!m_tableTried[i]) {
            m_tableTried[i] = true;
            m_table[i] = std::make_unique<TADOQueryX>(nullptr, user ? u"NastaveniX_UserDB"_s
                                                                    : u"NastaveniX_GlobalDB"_s);
            m_table[i]->SetConnection(m_owner.m_connection);
            if (!Reopen(user))
                failed = true;
        }
        // Null for a table that failed to open, so callers skip its items.
        return m_table[i] && m_table[i]->Active() ? m_table[i].get() : nullptr;
    }

    bool Reopen(bool user)
    {
        TADOQueryX &table = *m_table[user ? 1 : 0];
        // The user table is narrowed to the row of m_userID; the global table is read whole and
        // its first row used.
        if (user)
            return table.OpenFormat(
                u"SELECT * FROM %0:s WHERE %1:s = %2:d"_s,
                {TSqlFragment{m_owner.m_userDB}, Identifier(m_owner.m_userFld), m_owner.m_userID});
        return table.OpenFormat(u"SELECT * FROM %0:s"_s, {TSqlFragment{m_owner.m_globalDB}});
    }

    void LoadItem(TNastaveniItem &item)
    {
        const QString section = item.Section();
        const QString name = item.StoreName();
        switch (item.StoreType) {
        case TStoreType::stDAT:
            if (TDataFile *dat = Dat(false)) {
                switch (KindOf(item.VCLType)) {
                case TKind::Boolean:
                    // The current value is the default, so a missing key leaves the item as it
                    // was.
                    item.Value = dat->ReadBool(section, name, item.AsBoolean());
                    break;
                case TKind::Integer:
                    item.Value = dat->ReadInteger(section, name, item.AsInteger());
                    break;
                case TKind::Text:
                    item.Value = dat->ReadString(section, name, item.AsString());
                    break;
                }
            }
            break;
        case TStoreType::stGlobalDB:
        case TStoreType::stUserDB:
            if (TADOQueryX *table = Table(item.StoreType == TStoreType::stUserDB)) {
                // A missing column leaves the item as it was; saving adds the column.
                if (!table->FieldExists(name))
                    break;
                table->First();
                // Without a row the value becomes null; below, booleans turn that into false and
                // texts into an empty string, while integers stay null.
                item.Value = table->HasRecords() ? table->Value(name) : QVariant();
                if (KindOf(item.VCLType) == TKind::Boolean)
                    item.Value = item.AsBoolean();
                else if (KindOf(item.VCLType) == TKind::Text)
                    item.Value = item.AsString();
            }
            break;
        case TStoreType::stINI:
            switch (KindOf(item.VCLType)) {
            case TKind::Boolean:
                item.Value = Ini().ReadBool(section, name, item.AsBoolean());
                break;
            case TKind::Integer:
                item.Value = Ini().ReadInteger(section, name, item.AsInteger());
                break;
            case TKind::Text:
                item.Value = Ini().ReadString(section, name, item.AsString());
                break;
            }
            break;
        // The registry holds texts only; the value is read as text whatever the item's kind.
        case TStoreType::stREG:
            // A missing key or value keeps the item's value, as a missing file or key does in
            // the other stores.
            if (RegistryStore *registry = Registry(false); registry && registry->ValueExists(name))
                item.Value = registry->ReadString(name);
            break;
        }
    }

    void SaveItem(const TNastaveniItem &item)
    {
        const QString section = item.Section();
        const QString name = item.StoreName();
        bool ok = true;
        switch (item.StoreType) {
        case TStoreType::stDAT: {
            // Writing always opens the file, so the pointer is not null.
            TDataFile &dat = *Dat(true);
            switch (KindOf(item.VCLType)) {
            case TKind::Boolean:
                // A negative result marks a failed write.
                ok = dat.WriteBool(section, name, item.AsBoolean()) >= 0;
                break;
            case TKind::Integer:
                ok = dat.WriteInteger(section, name, item.AsInteger()) >= 0;
                break;
            case TKind::Text:
                ok = dat.WriteString(section, name, item.AsString()) >= 0;
                break;
            }
            break;
        }
        case TStoreType::stGlobalDB:
        case TStoreType::stUserDB:
            ok = SaveToTable(item, item.StoreType == TStoreType::stUserDB);
            break;
        case TStoreType::stINI:
            switch (KindOf(item.VCLType)) {
            case TKind::Boolean:
                ok = Ini().WriteBool(section, name, item.AsBoolean());
                break;
            case TKind::Integer:
                ok = Ini().WriteInteger(section, name, item.AsInteger());
                break;
            case TKind::Text:
                ok = Ini().WriteString(section, name, item.AsString());
                break;
            }
            break;
        case TStoreType::stREG: {
            RegistryStore *registry = Registry(true);
            // A key that could not be opened counts as a failed write.
            ok = registry && registry->WriteString(name, item.AsString());
            break;
        }
        }
        if (!ok)
            failed = true;
    }

private:
    bool SaveToTable(const TNastaveniItem &item, bool user)
    {
        TADOQueryX *table = Table(user);
        if (!table)
            return false;
        const QString name = item.StoreName();
        // A missing column is added with the type's column type, and the table is reopened so the
        // new column can be written.
        if (!table->FieldExists(name)) {
            TADOQueryX alter(nullptr, u"NastaveniX_Alter"_s);
            alter.SetConnection(m_owner.m_connection);
            // A failed ALTER or reopen fails the item; later items still try.
            if (alter.ExecFormat(u"ALTER TABLE %0:s ADD COLUMN %1:s %2:s"_s,
                                 {TSqlFragment{user ? m_owner.m_userDB : m_owner.m_globalDB},
                                  Identifier(name),
                                  TSqlFragment{TNastaveniItem::ColumnType(item.VCLType)}})
                    < 0
                || !Reopen(user))
                return false;
        }
        // No row yet: a new one is inserted, with the user field filled for the user table;
        // otherwise the first row is edited.
        const bool inserting = !table->HasRecords();
        if (inserting) {
            table->Insert();
            if (user)
                table->SetValue(m_owner.m_userFld, m_owner.m_userID);
        } else {
            table->First();
            table->Edit();
        }
        // Booleans go in as 1 or 0 in both tables: the column is an unsigned TINYINT.
        table->SetValue(name, KindOf(item.VCLType) == TKind::Boolean
                                  ? QVariant(item.AsBoolean() ? 1 : 0)
                                  : item.TypedValue());
        if (!table->Post())
            return false;
        // The inserted row holds only what was written; the next item edits it by what the
        // server filled in.
        return !inserting || Reopen(user);
    }

    const TNastaveniX &m_owner;
    std::optional<TDataFile> m_dat;
    std::optional<TIniFile> m_ini;
    std::optional<RegistryStore> m_registry;
    bool m_registryTried = false;
    // Index 0 is the global table, 1 the user table.
    std::unique_ptr<TADOQueryX> m_table[2];
    bool m_tableTried[2] = {false, false};
};

TNastaveniX::TNastaveniX(QObject *owner)
    : QObject(owner)
{}

TNastaveniX::~TNastaveniX() = default;

void TNastaveniX::SetRegistry(std::optional<TRegistryRoot> root, const QString &key)
{
    m_regRoot = root;
    m_regKey = key;
}

void TNastaveniX::SetUserDB(const QString &table, const QString &userField, int userId)
{
    m_userDB = table;
    m_userFld = userField;
    m_userID = userId;
}

TNastaveniItem &TNastaveniX::Add(const QString &valueName, TStoreType store, const QString &section,
                                 TVCLType type, const QVariant &initialValue, QObject *component)
{
    auto item = std::make_unique<TNastaveniItem>();
    item->SetValueName(valueName);
    item->StoreType = store;
    item->SetSection(section);
    item->VCLType = type;
    item->Value = initialValue;
    item->SetComponent(component);
    // The position at Add; after Clear the next item starts at 0 again.
    item->m_index = int(m_items.size());
    m_items.push_back(std::move(item));
    return *m_items.back();
}

void TNastaveniX::Clear()
{
    m_items.clear();
}

TNastaveniItem &TNastaveniX::Item(const QString &name)
{
    for (const auto &item : m_items) {
        // Matched case-insensitively; with duplicate names the first item wins.
        if (item->ValueName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Only this item is reloaded; a failing store leaves its value as it was.
        if (item->Active)
            Load(item.get());
        return *item;
    }
    throw TNastaveniError(u"Nastavení \""_s + name + u"\" nebylo nalezeno."_s);
}

bool TNastaveniX::DatAvailable() const
{
    return !m_datFile.isEmpty();
}

bool TNastaveniX::GlobalDBAvailable() const
{
    return m_connection && !m_globalDB.isEmpty();
}

bool TNastaveniX::IniAvailable() const
{
    return !m_iniFile.isEmpty();
}

bool TNastaveniX::RegistryAvailable() const
{
    return m_regRoot.has_value() && !m_regKey.isEmpty();
}

bool TNastaveniX::UserDBAvailable() const
{
    // A user id of 0 or less means there is no per-user store.
    return m_connection && !m_userDB.isEmpty() && !m_userFld.isEmpty() && m_userID > 0;
}

bool TNastaveniX::Available(TStoreType store) const
{
    switch (store) {
    case TStoreType::stDAT:
        return DatAvailable();
    case TStoreType::stGlobalDB:
        return GlobalDBAvailable();
    case TStoreType::stINI:
        return IniAvailable();
    case TStoreType::stREG:
        return RegistryAvailable();
    case TStoreType::stUserDB:
        return UserDBAvailable();
    }
    return false;
}

bool TNastaveniX::Load(TNastaveniItem *only)
{
    emit OnNasBeforeLoadConf();
    TPass pass(*this);
    for (const auto &item : m_items) {
        // With only set, the loop runs up to that item and stops after it.
        if (only && item.get() != only)
            continue;
        // An unconfigured store is skipped without setting failed.
        if (Available(item->StoreType))
            pass.LoadItem(*item);
        if (only)
            break;
    }
    emit OnNasAfterLoadConf();
    return !pass.failed;
}

bool TNastaveniX::LoadConf()
{
    return Load(nullptr);
}

bool TNastaveniX::SaveConf()
{
    emit OnNasBeforeSaveConf();
    bool ok = true;
    {
        // The block ends the pass, closing its stores, before the after-save signal goes out.
        TPass pass(*this);
        for (const auto &item : m_items) {
            if (Available(item->StoreType))
                pass.SaveItem(*item);
        }
        ok = !pass.failed;
    }
    emit OnNasAfterSaveConf();
    return ok;
}

void TNastaveniX::SetVCL()
{
    emit OnNasBeforeSetVCL();
    for (const auto &item : m_items) {
        QObject *control = item->Component();
        if (!control)
            continue;
        const std::optional<QMetaProperty> property = BoundProperty(*control, item->VCLType, true);
        // Throws at the first such control; earlier controls are already written and later ones
        // are not.
        if (!property)
            throw MissingProperty(*item);
        QVariant value;
        switch (KindOf(item->VCLType)) {
        case TKind::Boolean:
            value = item->AsBoolean();
            break;
        // Empty text gives 0; anything else goes in unconverted.
        case TKind::Integer:
            // As it stands, so that a decimal spin box keeps its decimals.
            value = item->AsString().trimmed().isEmpty() ? QVariant(0) : item->Value;
            break;
        case TKind::Text:
            value = item->AsString();
            break;
        }
        property->write(control, value);
    }
    emit OnNasAfterSetVCL();
}

void TNastaveniX::GetVCL()
{
    emit OnNasBeforeGetVCL();
    for (const auto &item : m_items) {
        const QObject *control = item->Component();
        if (!control)
            continue;
        const std::optional<QMetaProperty> property = BoundProperty(*control, item->VCLType, false);
        if (!property) {
            // The item's value is set to 0 before the throw; earlier items already hold their new
            // values.
            item->Value = 0;
            throw MissingProperty(*item);
        }
        QVariant value = property->read(control);
        // Enum properties are stored as their key text, not as the number.
        if (property->isEnumType())
            value = QString::fromLatin1(property->enumerator().valueToKey(value.toInt()));
        switch (KindOf(item->VCLType)) {
        case TKind::Boolean:
            item->Value = value.toBool();
            break;
        case TKind::Integer:
            // Kept as read, so a decimal spin box's double stays a double.
            item->Value = value;
            break;
        case TKind::Text:
            item->Value = value.toString();
            break;
        }
    }
    emit OnNasAfterGetVCL();
}
