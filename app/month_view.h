// The month view's drawing, apart from its key loop: the benchmarks time it.
#pragma once

// Draws viewMonth of viewYear whole: grid, day numbers and the month's birthday lines,
// opening and closing the data file; the text style is left as the last day drew it.
void DrawMonth();
