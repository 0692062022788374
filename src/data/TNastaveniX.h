#pragma once

#include "TNastaveniItem.h"
#include "base/RegistryStore.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class TDbConnection;

// Raised by an options component: a lookup of an undeclared item, or a control without the
// property its item binds to. Message() is the operator's text.
class TNastaveniError : public std::runtime_error
{
public:
    explicit TNastaveniError(const QString &message);
    QString Message() const;
};

// The options component: a declared list of option items, each with a value, a store and
// optionally a control. It loads every value from its store in one pass, saves them in one pass
// (adding columns the options tables lack), copies them into the bound controls and reads them
// back. Stores that are not configured are skipped: their items keep their values.
//
// Controls are bound through their Qt properties ("text", "checked", "currentIndex", "value"),
// so any QObject with those properties serves, not only widgets.
class TNastaveniX : public QObject
{
    Q_OBJECT

public:
    explicit TNastaveniX(QObject *owner = nullptr);
    ~TNastaveniX() override;

    // The database connection of the two table stores.
    TDbConnection *Connection() const { return m_connection; }
    void SetConnection(TDbConnection *connection) { m_connection = connection; }
    // The shared options table (one row).
    QString GlobalDB() const { return m_globalDB; }
    void SetGlobalDB(const QString &table) { m_globalDB = table; }
    // The registry root and key; without a root the registry store is off.
    std::optional<TRegistryRoot> RegHKEY() const { return m_regRoot; }
    QString RegKey() const { return m_regKey; }
    void SetRegistry(std::optional<TRegistryRoot> root, const QString &key);
    // The per-user options table, its user column and the user's id.
    QString UserDB() const { return m_userDB; }
    QString UserFld() const { return m_userFld; }
    int UserID() const { return m_userID; }
    void SetUserDB(const QString &table, const QString &userField, int userId);
    void SetUserID(int userId) { m_userID = userId; }
    // The ini file and the settings file, relative to the program folder (or absolute).
    QString IniFile() const { return m_iniFile; }
    void SetIniFile(const QString &fileName) { m_iniFile = fileName; }
    QString DatFile() const { return m_datFile; }
    void SetDatFile(const QString &fileName) { m_datFile = fileName; }

    // Declares an item at the end of the list.
    TNastaveniItem &Add(const QString &valueName, TStoreType store, const QString &section,
                        TVCLType type, const QVariant &initialValue = {},
                        QObject *component = nullptr);
    int Count() const { return int(m_items.size()); }
    TNastaveniItem &At(int index) { return *m_items.at(size_t(index)); }
    void Clear();

    // The item of that value name, ignoring case; an Active item is reloaded first. Throws
    // TNastaveniError "Nastavení "name" nebylo nalezeno." for a name not declared.
    TNastaveniItem &Item(const QString &name);
    bool AsBoolean(const QString &name) { return Item(name).AsBoolean(); }
    int AsInteger(const QString &name) { return Item(name).AsInteger(); }
    QString AsString(const QString &name) { return Item(name).AsString(); }
    void SetAsBoolean(const QString &name, bool value) { Item(name).SetAsBoolean(value); }
    void SetAsInteger(const QString &name, int value) { Item(name).SetAsInteger(value); }
    void SetAsString(const QString &name, const QString &value) { Item(name).SetAsString(value); }

    // Load every item from its store / save every item to its store. False when a statement of
    // a table store failed (the query component has shown it) or a file could not be written;
    // the other items are still done. A damaged settings file raises TDataFileFormatError.
    bool LoadConf();
    bool SaveConf();
    // Copy every value into its bound control / read every bound control into its value.
    // Throw TNastaveniError when a control lacks the property its item binds to.
    void SetVCL();
    void GetVCL();

    // Which stores are configured.
    bool DatAvailable() const;
    bool GlobalDBAvailable() const;
    bool IniAvailable() const;
    bool RegistryAvailable() const;
    bool UserDBAvailable() const;

signals:
    void OnNasBeforeLoadConf();
    void OnNasAfterLoadConf();
    void OnNasBeforeSaveConf();
    void OnNasAfterSaveConf();
    void OnNasBeforeSetVCL();
    void OnNasAfterSetVCL();
    void OnNasBeforeGetVCL();
    void OnNasAfterGetVCL();

private:
    class TPass;

    bool Load(TNastaveniItem *only);
    bool Available(TStoreType store) const;

    TDbConnection *m_connection = nullptr;
    QString m_globalDB;
    std::optional<TRegistryRoot> m_regRoot;
    QString m_regKey;
    QString m_userDB;
    QString m_userFld;
    int m_userID = 0;
    QString m_iniFile;
    QString m_datFile;
    std::vector<std::unique_ptr<TNastaveniItem>> m_items;
};
