#pragma once

class frmMain;

void cmdOneM_Click(frmMain& w);      // "循环": start or restart polling
void cmdStopOnce_Click(frmMain& w);  // "停止"
void Timer2_Timer(frmMain& w);       // one polling step
