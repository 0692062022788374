#pragma once

#include <QStringList>

// The tables this program creates and upgrades, in their order (one appears twice, as it always
// has), and the tables of the whole product family that the service commands may empty.
// Membership is an exact, case-sensitive comparison.
const QStringList &ProgramTables();
const QStringList &FamilyTables();
// Program tables that other programs of the family keep as well, each in its own way: the upgrade
// creates them when missing and adds the columns this program needs, and changes nothing else.
const QStringList &SharedTables();
