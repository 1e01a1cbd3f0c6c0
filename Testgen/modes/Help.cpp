/*
 * Prints the help and the version on standard output. The help comes out in three pieces whose
 * order matters: a format filled with the plan's size and the plain layout's first and last names,
 * the layout option's entry, and a second format filled with the command line's defaults. The
 * middle piece is wrapped as it is printed, since its text is put together at run time from the
 * layouts. The formats take their arguments by position, so a conversion added, dropped or moved
 * in one needs the same change in its printf call.
 */
#include "modes/Help.h"

#include <cstdio>
#include <cstring>

#include "PlanSize.h"
#include "io/Report.h"
#include "modes/CommandLine.h"
#include "set/Layout.h"

namespace {

// A format: the program's name for each form, the number of files, the first
// and the last name, the last test.
const char USAGE[] =
    "Usage: %s [-q] [-o DIR] [--layout=NAME] [--line-ends=lf|crlf]\n"
    "  or:  %s --test N [--line-ends=lf|crlf]\n"
    "  or:  %s --list [--layout=NAME] [--line-ends=lf|crlf]\n"
    "  or:  %s --verify [-q] [--layout=NAME] [--solution=CMD] [DIR]\n"
    "  or:  %s --validate [-q] [--line-ends=lf|crlf] FILE...\n"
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
    "  -o, --output=DIR         write the files into DIR, made if missing\n";

// The option's entry, its text wrapped under its description's column.
const char LAYOUT_OPTION[] = "      --layout=NAME        ";
// The space at the end keeps the first word of the layouts' description apart from "--verify:". An
// array, not a pointer, so that sizeof gives its length.
const char LAYOUT_TEXT[] = "the files and folders a judge takes, for a run, --list and --verify: ";
// The last column a line may fill: after the 27 columns of LAYOUT_OPTION, 52 are left for text.
const int HELP_WIDTH = 79;

// After the layouts.
const char USAGE_END[] =
    "      --line-ends=lf|crlf  end lines so on any platform, or with --validate\n"
    "                           hold each FILE to them; by default a plain run,\n"
    "                           --test and --list's hashes end them as the\n"
    "                           platform's text files do (CR LF on Windows), and\n"
    "                           a judge's layout with LF\n"
    "      --solution=COMMAND   once the set is written, run COMMAND through the\n"
    "                           system's shell on each test and write its output\n"
    "                           as the test's answer (Quorvandel.NN.ans, or the\n"
    "                           layout's name for it); with --verify, hold each\n"
    "                           answer to its output\n"
    "      --time-limit=SECONDS\n"
    "                           a solution's time on one test (default %g)\n"
    "      --jobs=N             make and check the tests on N threads (1 to %d;\n"
    "                           default the processors here, at most %d) and run\n"
    "                           up to N solutions at once (default 1)\n"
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

// Prints text word by word after lead, each line within HELP_WIDTH, the
// next ones indented as far as lead.
void printWrapped(const char* lead, const char* text)
{
    // Counted in bytes, so lead must be one line of single-byte characters for the columns to
    // match.
    const int indent = static_cast<int>(std::strlen(lead));
    std::fputs(lead, stdout);
    int column = indent;
    bool first = true;
    for (const char* p = text; *p != '\0';) {
        while (*p == ' ') ++p;
        const char* end = p;
        while (*end != '\0' && *end != ' ') ++end;
        // Only spaces were left: stopping here keeps a stray space off the last line.
        if (end == p) break;
        const int len = static_cast<int>(end - p);
        // The 1 is the space before the word. From column 70 a word of 8 letters reaches 79 and
        // stays; one of 9 would reach 80 and moves down. A word that starts a line is never moved,
        // so one too long for any line overruns instead of leaving a blank line.
        if (!first && column + 1 + len > HELP_WIDTH) {
            std::printf("\n%*s", indent, "");
            column = indent;
            first = true;
        }
        // The word has no terminator of its own, so its length goes in as the precision, which
        // printf takes as an int.
        std::printf("%s%.*s", first ? "" : " ", len, p);
        column += (first ? 0 : 1) + len;
        first = false;
        p = end;
    }
    std::putchar('\n');
}

}  // namespace

void printHelp()
{
    char first[FILE_NAME_ROOM], last[FILE_NAME_ROOM];
    testPlace(PLAIN_LAYOUT, 0, first);
    testPlace(PLAIN_LAYOUT, numTests, last);
    // One program name for each of the five forms. Tests count from 0, so there are numTests + 1
    // files but the last test is numTests.
    std::printf(USAGE, PROGRAM, PROGRAM, PROGRAM, PROGRAM, PROGRAM, numTests + 1, first, last, numTests);
    char layouts[4 * LAYOUT_PATH_ROOM];
    describeLayouts(layouts);
    // Both sizes include a terminator, so the joined text always fits, with a byte to spare.
    char text[sizeof LAYOUT_TEXT + sizeof layouts];
    std::snprintf(text, sizeof text, "%s%s", LAYOUT_TEXT, layouts);
    printWrapped(LAYOUT_OPTION, text);
    // %g drops needless decimals: a limit of 60 prints as "60".
    std::printf(USAGE_END, DEFAULT_TIME_LIMIT, MAX_JOBS, DEFAULT_THREADS);
}

void printVersion() { std::printf(VERSION, PROGRAM, QUORVANDEL_VERSION, QUORVANDEL_COPYRIGHT); }
