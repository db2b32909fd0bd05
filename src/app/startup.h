#pragma once

class frmMain;

// Restores the port and rate from comm.set and opens the stored port.
void Form_Load(frmMain& w);
