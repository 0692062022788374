#pragma once

#include <QStringList>

class QWidget;

// The texts of a window that do not fit the widget that shows them: labels (not word-wrapped,
// not rich text) and buttons, check and radio boxes narrower than their text, each named
// "Class „text“ (needs N px, has M px)". Hidden widgets and texts already ending in "…" pass.
// A gui test calls it where it takes the window's screenshot.
QStringList ClippedTexts(const QWidget *window);
