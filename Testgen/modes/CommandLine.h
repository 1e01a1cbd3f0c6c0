// The command line, read as GNU getopt_long reads one, the same on every
// platform: options before or after operands, "--opt=VALUE" and "--opt
// VALUE", unambiguous abbreviations of long options, clustered short ones,
// "--" ending the options, and "-" an operand.
#ifndef QUORVANDEL_COMMAND_LINE_H
#define QUORVANDEL_COMMAND_LINE_H

#include "core/LineEnd.h"
#include "set/Layout.h"

enum class Mode { RUN, TEST, LIST, VERIFY, VALIDATE, HELP, VERSION };

struct CommandLine {
    Mode mode;
    int test;              // --test N
    const char* folder;    // -o DIR for the run; --verify's DIR; "." if none
    LineEnd ends;          // --line-ends, else the platform's text line end
    bool endsGiven;        // whether --line-ends was given
    const Layout* layout;  // --layout, else PLAIN_LAYOUT
    bool quiet;            // -q
    int operandCount;      // --validate's FILEs
    char** operands;
    const char* solution;  // --solution, or nullptr
    double timeLimit;      // --time-limit, else DEFAULT_TIME_LIMIT
    int jobs;              // --jobs, else 1: the solutions at once
    int threads;           // --jobs, else the processors here up to DEFAULT_THREADS
};

// How long a solution may run on one test, in seconds, unless --time-limit
// says otherwise: long enough for a slow correct one on the largest test,
// short enough to end a hung one.
constexpr double DEFAULT_TIME_LIMIT = 60;
constexpr int MAX_JOBS = 64;
// The threads that tests are made and checked on, unless --jobs says
// otherwise: past it the largest test alone takes most of the time.
constexpr int DEFAULT_THREADS = 8;

// A message that fits any usage error, the arguments it quotes included.
constexpr int USAGE_ERROR_ROOM = 512;

// Reads argv into line. The operands are moved to the front of argv[1...]
// (line.operands), in their order. --help and --version win over anything
// else on the line. False on a usage error, with the message, without the
// program's name, in error.
bool readCommandLine(int argc, char** argv, CommandLine& line, char (&error)[USAGE_ERROR_ROOM]);

#endif
