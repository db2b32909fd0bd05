#pragma once

#include <QString>
#include <QtGlobal>

class frmMain;
class SerialComm;

// "9600,N,8,1" for a rate of 9600.
QString LineSettingsText(qint16 rate);

// Arms receive events on a port just opened: every byte that arrives unasked
// still reaches the receive handler and the monitor.
void OpenOnComm(SerialComm& port);

// An entry of the port list was chosen, by the user or by start-up.
void Combo1_Click(frmMain& w);

// "保存设置": applies the chosen port and rate, opens the port, writes comm.set.
void cmdCom_Click(frmMain& w);
