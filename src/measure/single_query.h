#pragma once

class Window;

// "单次": one read of the query settings' registers.
void comDoOnce_Click(Window& w);

// The same read as a polling step. Settings that fail a check stop polling
// before their message, so a bad field brings up one box, not one per tick.
void PollOnce(Window& w);
