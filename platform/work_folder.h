// One window per list: the lock of the folder the program works in, for its whole run.
#pragma once

// Called once by the program's start, before the first screen. Takes an exclusive lock on
// the current folder, which the kernel drops when the process ends, however it ends. When
// another window program (or the companion's change) holds it, says so in one line on
// standard error and in a message box, and ends the program with status 75, having
// touched nothing.
void HoldWorkFolder();
