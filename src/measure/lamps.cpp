#include "measure/lamps.h"

#include <QLabel>

void BringToFront(QLabel* lamp) { lamp->raise(); }
