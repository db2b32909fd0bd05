#pragma once

class frmMain;

// Every event the port raises: counted; a data event's bytes shown and decoded
// by the kind of the request sent last.
void MSComm1_OnComm(frmMain& w);
