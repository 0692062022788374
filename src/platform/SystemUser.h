#pragma once

#include <QString>

// The name of the system user the process runs as: USER or LOGNAME when set, else the account
// database's name of the effective user (a systemd unit may set neither), else "uid N".
QString SystemUserName();
