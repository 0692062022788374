#pragma once

// Loads Qt's own Czech texts (the buttons of standard dialogs, the context menus of edits) into
// the application, so that no window shows an English word. False when the translation files
// are missing (then Qt's English texts remain).
bool InstallQtTranslations();

// The program speaks Czech whatever LANG says: the Czech locale for every date, month name and
// number Qt formats, and Qt's own Czech texts. Called before the first window.
void InstallCzechQt();
