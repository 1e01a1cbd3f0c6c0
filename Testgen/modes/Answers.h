// Each test's answer from the setter's solution: run on the set's own test
// files, its output renamed into place once its whole tree has ended well.
#ifndef QUORVANDEL_ANSWERS_H
#define QUORVANDEL_ANSWERS_H

#include "io/SafeReplace.h"
#include "set/SetFolders.h"

// The most an answer may hold, in bytes.
constexpr long long ANSWER_LIMIT = 64ll << 20;

struct Solution {
    const char* command;
    double timeLimit;  // seconds a test
    int jobs;          // solutions at once
    bool quiet;
};

// Runs the solution on each test of the set, whose files written holds, up
// to jobs at once, and writes each answer into answers, in test order: the
// first test whose solution fails (exits non-zero, dies by a signal, runs
// past its time or writes more than ANSWER_LIMIT) is said, every solution
// still running ended, and no later answer renamed; what stood under its
// name stays. Says each answer and its time, unless quiet. False if one
// failed or could not be written.
bool writeAnswers(const SetFolders& set, Replacement* written, const Solution& solution,
                  Replacement* answers);

// Whether each answer's name still leads to its file, or to another run's
// with the very bytes: the answers' part of the final check.
bool answersStand(const SetFolders& set, Replacement* answers);

// The solution run on the test file in reads, its output into out, within
// its time: what became of it. Said on standard error if it failed, as a
// run says it; true if it did not.
bool runSolution(const Solution& solution, int test, std::FILE* in, std::FILE* out);

#endif
