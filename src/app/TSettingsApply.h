#pragma once

#include <QString>

#include <functional>

class TMainVars;

// The settings put to work: after the settings window saved them and once at the main window's
// start. Every step goes on whatever the previous one met.
class TSettingsApply
{
public:
    static const QString NoConnectionString;
    // Takes the chip reader kind (Set.ini [System] KlavCtecka; 1 is "Mifare").
    using TChipReader = std::function<void(int kind)>;

    // `connectionField`: the connection string the window shows. Empty, the operator is told and
    // the string of the live program connection is given back for the field; otherwise the
    // program connection is opened from it when it is closed, and an empty text is given back.
    // Then the communication kind goes to the terminal layer and the reader kind to the chip
    // reader.
    static QString Run(TMainVars &vars, const QString &connectionField,
                       const TChipReader &chipReader);
};
