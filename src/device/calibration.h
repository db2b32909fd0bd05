#pragma once

class Window;

// "读出" of parameter row i: one register at start + 4 + i.
void cmdREAD_Click(Window& w, int i);

// "写入"/"设置" of parameter row i: the box's value into register 0x0A04 + i.
void cmdSet_Click(Window& w, int i);
