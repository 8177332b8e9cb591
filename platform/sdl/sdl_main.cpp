// solberiantus: the program in a window. It takes no arguments and reads no configuration.
#include "app/activities.h"
#include "platform/device.h"

int main() { DeviceExit(ProgramMain()); }
