/*
 * Takes the user name from the environment first, then from the effective uid's account entry, and
 * otherwise falls back to the number.
 */
#include "SystemUser.h"

#include <pwd.h>
#include <unistd.h>

QString SystemUserName()
{
    for (const char *variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable).trimmed();
        if (!name.isEmpty())
            return name;
    }
    const uid_t uid = geteuid();
    if (const passwd *entry = getpwuid(uid); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QStringLiteral("uid %1").arg(uid);
}
