#pragma once

class QLabel;

// A lamp is shown by bringing it in front of the other two.
void BringToFront(QLabel* lamp);
