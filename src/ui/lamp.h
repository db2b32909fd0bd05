// The three status lamps: discs drawn at run time, stacked at one spot.
#pragma once

#include <QPixmap>

class QLabel;
struct FormControls;

enum class LampColor { Red, Yellow, Green };

QPixmap LampPixmap(LampColor color, int size = 16);

// A lamp is shown by bringing it in front of the other two.
void BringToFront(QLabel* lamp);

// The lamp in front of the other two.
QLabel* FrontLamp(const FormControls& ui);
