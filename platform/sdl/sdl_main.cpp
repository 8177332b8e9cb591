// solberiantus: the program in a window. It takes no arguments and reads no configuration.
#include "platform/machine.h"

int main() { ExitProgram(ProgramMain()); }  // it never returns
