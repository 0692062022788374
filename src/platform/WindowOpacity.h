#pragma once

class QWidget;

// Sets the window's transparency (alpha 0 invisible to 255 opaque) where the window system
// supports it.
void SetWindowTransparency(QWidget *window, int alpha);
