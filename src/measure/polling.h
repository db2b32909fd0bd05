#pragma once

class Window;

void cmdOneM_Click(Window& w);      // "循环": start or restart polling
void cmdStopOnce_Click(Window& w);  // "停止"
void Timer2_Timer(Window& w);       // one polling step
