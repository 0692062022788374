#pragma once

class QObject;
class TDbConnection;
class TNastaveniX;

// The stores and items of the program's three options components. Each routine declares them on
// a component its owner holds (the two data modules and the connection window).

// The program data module's options: ConnString (Set.ini [Con]), NaslCislo (tnastaveni),
// BezDotace, Komunikace, ParagonpodporaDiak, ParagonTisk (LocalSet.dat [Options]), KlavCtecka
// (Set.ini [System]), GrouterPath1 (LocalSet.dat [Terminal]).
void DeclareMainVarsOptions(TNastaveniX &component, TDbConnection *connection);
// The connection data module's options, before any connection exists: KodovaniTextu and
// ConnString.
void DeclareTablesOptions(TNastaveniX &component);
// The connection window's option KodovaniTextu (true until stored), bound to its check box
// "Kódování UTF".
void DeclareConnectionWindowOptions(TNastaveniX &component, QObject *utfCheckBox);
