/*
 * Keeps registry-style keys and values as sections and entries of one ini file held by TIniFile. A
 * key path is normalised and, for the machine root, prefixed to give its section name. OpenKey or
 * OpenKeyReadOnly sets m_key, and every value call then works on that section: reads give their
 * defaults when no key is open, and writes are refused when the key is read-only. SetFolder sets
 * the file's folder for every instance built afterwards.
 */
#include "RegistryStore.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// The folder set by SetFolder; an empty text means the user's generic configuration location.
QString g_folder;

// "Software\TorvikSQL" whatever separators and stray backslashes the caller wrote.
QString NormalisedPath(const QString &key)
{
    QString path = key;
    path.replace(u'/', u'\\');
    // For example, "/A//B/" gives "A\B". A path made only of separators gives an empty text, which
    // the key calls refuse.
    const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

QString ConfigFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace

// The file name is fixed at construction, so a later SetFolder does not move an existing store.
RegistryStore::RegistryStore(TRegistryRoot root)
    : m_root(root)
    , m_file(FileName(), TIniFile::TEncoding::Utf8)
{}

QString RegistryStore::FileName()
{
    return QDir(ConfigFolder()).filePath(u"TorvikSQL.ini"_s);
}

void RegistryStore::SetFolder(const QString &folder)
{
    g_folder = folder;
}

QString RegistryStore::SectionOf(const QString &key) const
{
    const QString path = NormalisedPath(key);
    return m_root == TRegistryRoot::LocalMachine ? u"HKEY_LOCAL_MACHINE\\"_s + path : path;
}

bool RegistryStore::OpenKey(const QString &key, bool canCreate)
{
    // Closing first means a failed open leaves no key open, rather than the previous one.
    CloseKey();
    const QString section = SectionOf(key);
    if (NormalisedPath(key).isEmpty())
        return false;
    if (!m_file.SectionExists(section)) {
        if (!canCreate)
            return false;
        // The folder may not exist yet on a fresh account.
        if (!QDir().mkpath(ConfigFolder()) || !m_file.AddSection(section))
            return false;
    }
    m_key = section;
    m_readOnly = false;
    return true;
}

bool RegistryStore::OpenKeyReadOnly(const QString &key)
{
    CloseKey();
    const QString section = SectionOf(key);
    if (NormalisedPath(key).isEmpty() || !m_file.SectionExists(section))
        return false;
    m_key = section;
    m_readOnly = true;
    return true;
}

void RegistryStore::CloseKey()
{
    m_key.clear();
    m_readOnly = false;
}

// A key counts as existing when its own section exists or any section starts with its path and a
// backslash. With only "A\B\C" in the file, "A\B" exists.
bool RegistryStore::KeyExists(const QString &key) const
{
    const QString section = SectionOf(key);
    if (m_file.SectionExists(section))
        return true;
    const QString prefix = section + u'\\';
    const QStringList sections = m_file.ReadSections();
    for (const QString &name : sections) {
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Erases the section and every section below it, and returns true when at least one was erased; an
// empty path erases nothing.
bool RegistryStore::DeleteKey(const QString &key)
{
    const QString section = SectionOf(key);
    if (NormalisedPath(key).isEmpty())
        return false;
    const QString prefix = section + u'\\';
    bool removed = false;
    const QStringList sections = m_file.ReadSections();
    for (const QString &name : sections) {
        if (name.compare(section, Qt::CaseInsensitive) == 0
            || name.startsWith(prefix, Qt::CaseInsensitive))
            removed = m_file.EraseSection(name) || removed;
    }
    // If the open key was among those removed, it is closed, so later reads give defaults and
    // writes are refused.
    if (m_key.compare(section, Qt::CaseInsensitive) == 0
        || m_key.startsWith(prefix, Qt::CaseInsensitive))
        CloseKey();
    return removed;
}

bool RegistryStore::ValueExists(const QString &name) const
{
    return !m_key.isEmpty() && m_file.ValueExists(m_key, name);
}

QStringList RegistryStore::ValueNames() const
{
    return m_key.isEmpty() ? QStringList() : m_file.ReadSection(m_key);
}

QString RegistryStore::ReadString(const QString &name) const
{
    return m_key.isEmpty() ? QString() : m_file.ReadString(m_key, name);
}

int RegistryStore::ReadInteger(const QString &name, int defaultValue) const
{
    return m_key.isEmpty() ? defaultValue : m_file.ReadInteger(m_key, name, defaultValue);
}

bool RegistryStore::ReadBool(const QString &name, bool defaultValue) const
{
    return m_key.isEmpty() ? defaultValue : m_file.ReadBool(m_key, name, defaultValue);
}

bool RegistryStore::WriteString(const QString &name, const QString &value)
{
    // The ini file quotes what its reading would trim or unquote, so a registry text comes back
    // exactly as written, spaces and quotes included.
    return CanWrite() && m_file.WriteString(m_key, name, value);
}

bool RegistryStore::WriteInteger(const QString &name, int value)
{
    return CanWrite() && m_file.WriteInteger(m_key, name, value);
}

bool RegistryStore::WriteBool(const QString &name, bool value)
{
    return CanWrite() && m_file.WriteBool(m_key, name, value);
}

bool RegistryStore::DeleteValue(const QString &name)
{
    return CanWrite() && m_file.DeleteKey(m_key, name);
}

QString TorvikRegistryKey()
{
    return QStringLiteral("Software\\TorvikSQL");
}

// Because the key is opened with canCreate, a read makes the configuration folder and the section
// when they are absent.
QString ReadRegistryString(TRegistryRoot root, const QString &key, const QString &name)
{
    RegistryStore registry(root);
    return registry.OpenKey(key, true) ? registry.ReadString(name) : QString();
}
