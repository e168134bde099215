// tolvex: the demo.
#include "startup.h"

int main() { return RunDemo(); }
