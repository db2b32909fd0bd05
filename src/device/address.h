#pragma once

class Window;

// "读地址": asks station 250 for the module's own address.
void cmdReadAdd_Click(Window& w);

// "执行": writes the new address into register 0x0B00 of the old one.
void cmdChangeID_Click(Window& w);
