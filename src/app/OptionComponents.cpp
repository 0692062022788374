/*
 * Declares the stores and items of the program's three options components. Each routine starts
 * from Clear, then names the files and, where it sets them, the connection, global table and
 * registry key that its items are kept in. After that it adds each item with its store, section,
 * value kind and default. The connection window's item is also bound to a check box.
 */
#include "OptionComponents.h"

#include "base/RegistryStore.h"
#include "data/TNastaveniX.h"

using namespace Qt::StringLiterals;

void DeclareMainVarsOptions(TNastaveniX &component, TDbConnection *connection)
{
    component.Clear();
    component.SetConnection(connection);
    component.SetGlobalDB(u"tnastaveni"_s);
    component.SetIniFile(u"Set.ini"_s);
    component.SetDatFile(u"LocalSet.dat"_s);
    component.SetRegistry(TRegistryRoot::CurrentUser, TorvikRegistryKey());
    component.Add(u"ConnString"_s, TStoreType::stINI, u"Con"_s, TVCLType::tv_Text, QString());
    component.Add(u"NaslCislo"_s, TStoreType::stGlobalDB, {}, TVCLType::tv_Value, 0);
    component.Add(u"BezDotace"_s, TStoreType::stDAT, u"Options"_s, TVCLType::tv_Checked, false);
    component.Add(u"Komunikace"_s, TStoreType::stDAT, u"Options"_s, TVCLType::tv_ItemIndex, 0);
    component.Add(u"KlavCtecka"_s, TStoreType::stINI, u"System"_s, TVCLType::tv_ItemIndex, 0);
    component.Add(u"GrouterPath1"_s, TStoreType::stDAT, u"Terminal"_s, TVCLType::tv_Text,
                  QString());
    component.Add(u"ParagonpodporaDiak"_s, TStoreType::stDAT, u"Options"_s, TVCLType::tv_Checked,
                  false);
    component.Add(u"ParagonTisk"_s, TStoreType::stDAT, u"Options"_s, TVCLType::tv_ItemIndex, -1);
}

void DeclareTablesOptions(TNastaveniX &component)
{
    component.Clear();
    // No connection is set here, so this component's items all live in Set.ini and LocalSet.dat.
    component.SetConnection(nullptr);
    component.SetIniFile(u"Set.ini"_s);
    component.SetDatFile(u"LocalSet.dat"_s);
    component.SetRegistry(TRegistryRoot::CurrentUser, TorvikRegistryKey());
    // A seat without the entry talks UTF-8, as the connection window and the start-up assume:
    // a latin1 connection to a UTF-8 database stores every Czech letter garbled.
    component.Add(u"KodovaniTextu"_s, TStoreType::stDAT, u"Options"_s, TVCLType::tv_Checked, true);
    component.Add(u"ConnString"_s, TStoreType::stINI, u"Con"_s, TVCLType::tv_Text, QString());
}

void DeclareConnectionWindowOptions(TNastaveniX &component, QObject *utfCheckBox)
{
    component.Clear();
    component.SetIniFile(u"Set.ini"_s);
    component.SetDatFile(u"LocalSet.dat"_s);
    // This is the same LocalSet.dat [Options] entry, with the same default true, that
    // DeclareTablesOptions declares, so the window and the data module read one value.
    component.Add(u"KodovaniTextu"_s, TStoreType::stDAT, u"Options"_s, TVCLType::tv_Checked, true,
                  utfCheckBox);
}
