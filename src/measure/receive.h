#pragma once

class Window;

// Every event the port raises: counted; a data event's bytes shown and decoded
// by the kind of the request sent last. An address reply that is still
// arriving is kept across events, with the port armed for its next byte.
void MSComm1_OnComm(Window& w);
