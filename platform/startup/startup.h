// The layer's start-up code: picks the front end the user can see and runs
// the application's WinMain on it.
#pragma once

// Runs the program; returns its exit status (1 when nothing can show it).
int StartProgram(int argc, char** argv);
