#ifndef QUORVANDEL_RUN_H
#define QUORVANDEL_RUN_H

#include "core/LineEnd.h"
#include "modes/Answers.h"
#include "set/Layout.h"

// The whole run into folder (made if missing), seeding once and making tests
// 0 to numTests, under the names and in the folders of layout, made if
// missing; quiet leaves out the progress and success lines. With a
// solution's command, each test's answer too, once the set stands. Returns
// main's status.
// The tests are made and written on that many threads, as one thread
// makes and writes them, the same files and the same lines.
int runPlan(const char* folder, LineEnd ends, bool quiet, const Layout& layout, const Solution& solution,
            int threads);

#endif
