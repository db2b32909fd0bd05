// How the program names itself to the desktop.
#pragma once

// The application's name and window icon. Called once the QApplication exists.
void SetApplicationIdentity();
