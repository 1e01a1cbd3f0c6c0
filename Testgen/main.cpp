#include "QuorvandelTestgen.h"

int main() { return runPlan(); }
