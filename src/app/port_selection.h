// The port list and the save button: which port and rate the window uses, and
// comm.set written for the next start.
#pragma once

class Window;

// An entry of the port list was chosen, by the user or by start-up.
void Combo1_Click(Window& w);

// "保存设置": applies the chosen port and rate, opens the port, writes comm.set.
void cmdCom_Click(Window& w);
