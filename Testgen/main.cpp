// The entry point: reads the command line and hands over to the mode it names.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "io/Report.h"
#include "modes/CommandLine.h"
#include "modes/ListPlan.h"
#include "modes/PrintOne.h"
#include "modes/Run.h"
#include "modes/Validate.h"
#include "modes/Verify.h"
#include "platform/Platform.h"

namespace {

// A format: the program's name for each form, the number of files, the first
// and the last name, the last test.
const char USAGE[] =
    "Usage: %s [-q] [-o DIR] [--layout=NAME] [--line-ends=lf|crlf]\n"
    "  or:  %s --test N [--line-ends=lf|crlf]\n"
    "  or:  %s --list [--layout=NAME] [--line-ends=lf|crlf]\n"
    "  or:  %s --verify [-q] [--layout=NAME] [DIR]\n"
    "  or:  %s --validate [-q] FILE...\n"
    "Write the %d test files of the Quorvandel task, %s to\n"
    "%s, into the current folder or DIR, replacing any files of\n"
    "those names there. Progress goes to standard error. Every run writes the\n"
    "same set. The other modes write into no folder.\n"
    "\n"
    "Modes:\n"
    "      --test N             write only test N (0 to %d) to standard output\n"
    "      --list               print the plan, a tab-separated table: each test's\n"
    "                           number, file name, n, k, q, lines, bytes and SHA-256\n"
    "      --verify [DIR]       check that the test files in DIR (default: the\n"
    "                           current folder) are exactly the set a run writes,\n"
    "                           with LF or CR LF line ends; other files are ignored\n"
    "      --validate FILE...   check each FILE ('-': standard input) strictly\n"
    "                           against the task's input format and limits; prints\n"
    "                           FILE:LINE:COLUMN: message for each invalid one\n"
    "  -h, --help               print this help and exit\n"
    "      --version            print the version and exit\n"
    "\n"
    "Options:\n"
    "  -o, --output=DIR         write the files into DIR, made if missing\n"
    "      --layout=NAME        the files and folders a judge takes, for a run,\n"
    "                           --list and --verify: kattis (data/sample/00.in,\n"
    "                           data/secret/01.in..., LF only, and the validator's\n"
    "                           source in input_validators/quorvandel/), polygon\n"
    "                           (tests/01...) or cms (input/input0.txt...)\n"
    "      --line-ends=lf|crlf  end lines so on any platform; by default a run,\n"
    "                           --test and --list's hashes end them as the\n"
    "                           platform's text files do (CR LF on Windows)\n"
    "  -q, --quiet              no progress or success lines; failures still show\n"
    "Options may come before or after the operands; '--' ends them.\n"
    "\n"
    "Exit status:\n"
    "  0  the set, or the test, was written; or every file is the set, or valid\n"
    "  1  a test broke a limit or a file could not be written; or a file is not\n"
    "     the set, or not valid\n"
    "  2  a wrong command line, a folder or file that could not be read, or a\n"
    "     report that could not be written\n";

const char VERSION[] =
    "%s %s\n"
    "%s\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// A mode's report ends here; a report that failed is a failure of the
// program's, status 2.
int reported(int status) { return closeStdout(status, "write error", 2); }

int help()
{
    char first[32], last[32];
    testFileName(0, first);
    testFileName(numTests, last);
    std::printf(USAGE, PROGRAM, PROGRAM, PROGRAM, PROGRAM, PROGRAM, numTests + 1, first, last, numTests);
    return reported(0);
}

}  // namespace

int main(int argc, char** argv)
{
    // Before anything is opened: a file of the run's must never land on a
    // closed standard descriptor and take what is written there.
    if (platform::guardStandardDescriptors() != 0) return 2;
    CommandLine line;
    char error[USAGE_ERROR_ROOM];
    if (!readCommandLine(argc, argv, line, error)) {
        say("%s\nTry '%s --help'.", error, PROGRAM);
        return 2;
    }
    switch (line.mode) {
        case Mode::RUN:
            return runPlan(line.folder, line.ends, line.quiet, line.layout);
        case Mode::TEST:
            // The test is the mode's product, not a report: a failed write is a failed test.
            return closeStdout(writeOneTest(line.test, line.ends), "cannot write standard output", 1);
        case Mode::LIST:
            // The table is of the files that --test writes here, unless other line ends are asked for.
            return reported(listPlan(line.ends, line.layout));
        case Mode::VERIFY:
            return reported(verifySet(line.folder, line.quiet, line.layout));
        case Mode::VALIDATE:
            return reported(validateFiles(line.operandCount, line.operands, line.quiet));
        case Mode::HELP:
            return help();
        case Mode::VERSION:
            std::printf(VERSION, PROGRAM, QUORVANDEL_VERSION, QUORVANDEL_COPYRIGHT);
            return reported(0);
    }
    return 2;
}
