/*
 * Clamps alpha to 0–255 and scales it; for example, 128 gives about 0.502.
 */
#include "WindowOpacity.h"

#include <QWidget>

void SetWindowTransparency(QWidget *window, int alpha)
{
    if (!window)
        return;
    window->setWindowOpacity(qBound(0, alpha, 255) / 255.0);
}
