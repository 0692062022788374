#pragma once

#include <QString>

// Creates "<name>.desktop" in the user's desktop folder, starting the target in its own folder.
bool DesktopShortcut(const QString &name, const QString &target);
