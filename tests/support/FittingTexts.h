#pragma once

#include <QList>
#include <QRegularExpression>
#include <QStringList>

class QWidget;

// The texts of a window that do not fit the widget that shows them: labels (not word-wrapped,
// not rich text) and buttons, check and radio boxes narrower than their text, each named
// "Class „text“ (needs N px, has M px)". Hidden widgets and texts already ending in "…" pass.
// A gui test calls it where it takes the window's screenshot.
QStringList ClippedTexts(const QWidget *window);

// Misspellings that once reached the operators, each with what is right. A pattern of a
// generated text (a day glued to its month, the nominative after "měsíce") stands beside the
// literals. Checked in the windows by MisspelledTexts and in the sources by tst_sourcetexts.
struct TMisspelling
{
    QRegularExpression wrong;
    QString right;
};
const QList<TMisspelling> &KnownMisspellings();
// The known misspellings in a text, each as "„found“ (správně „right“)".
QStringList Misspellings(const QString &text);

// The visible texts of a window holding a known misspelling: its title, labels, buttons, tabs,
// group titles, edits and the headings of its lists, each named "Class „text“: …". A gui test
// calls it with ClippedTexts.
QStringList MisspelledTexts(const QWidget *window);
