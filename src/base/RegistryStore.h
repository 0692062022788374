#pragma once

#include "TIniFile.h"

#include <QString>
#include <QStringList>

// The registry roots the program addresses.
enum class TRegistryRoot { CurrentUser, LocalMachine };

// The Windows registry as this program uses it (the legacy connection key "Software\TorvikSQL"
// and the options kept beside it), held in the ini file "TorvikSQL.ini" of the user's
// configuration folder. A key is a section named by its path ("Software\TorvikSQL"; keys of the
// machine root carry "HKEY_LOCAL_MACHINE\" in front), a value an entry of that section. Key paths
// and value names compare ignoring case, as in the registry; texts are Unicode; integers and
// booleans are kept as their decimal text. Every write goes to the file at once.
class RegistryStore
{
public:
    explicit RegistryStore(TRegistryRoot root = TRegistryRoot::CurrentUser);

    // Opens the key for reading and writing; a missing key is created when canCreate, otherwise
    // the call fails and no key is open. Paths may use "\" or "/" and a leading separator.
    bool OpenKey(const QString &key, bool canCreate);
    // Opens an existing key; every write through it is refused.
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    // The open key's path, empty when none is open.
    QString CurrentPath() const { return m_key; }

    // True when the key exists or has sub-keys.
    bool KeyExists(const QString &key) const;
    // Removes the key with its values and sub-keys.
    bool DeleteKey(const QString &key);

    // Values of the open key; reads without an open key give the default.
    bool ValueExists(const QString &name) const;
    QStringList ValueNames() const;
    // Empty when the value is missing.
    QString ReadString(const QString &name) const;
    int ReadInteger(const QString &name, int defaultValue = 0) const;
    bool ReadBool(const QString &name, bool defaultValue = false) const;
    // False without a key open for writing or when the file cannot be written.
    bool WriteString(const QString &name, const QString &value);
    bool WriteInteger(const QString &name, int value);
    bool WriteBool(const QString &name, bool value);
    bool DeleteValue(const QString &name);

    // The file that holds the registry.
    static QString FileName();
    // Another folder for the file (tests); an empty text returns to the user's configuration
    // folder.
    static void SetFolder(const QString &folder);

private:
    QString SectionOf(const QString &key) const;
    bool CanWrite() const { return !m_key.isEmpty() && !m_readOnly; }

    TRegistryRoot m_root;
    QString m_key;
    bool m_readOnly = false;
    TIniFile m_file;
};

// The registry key of the legacy connection string, under the current user.
QString TorvikRegistryKey();
// One text value of the key, which is created when missing; empty when the key cannot be
// opened or has no such value.
QString ReadRegistryString(TRegistryRoot root, const QString &key, const QString &name);
