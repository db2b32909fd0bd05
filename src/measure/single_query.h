#pragma once

class frmMain;

// "单次": one read of the query settings' registers; also every poll.
void comDoOnce_Click(frmMain& w);
