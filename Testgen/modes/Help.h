#ifndef QUORVANDEL_HELP_H
#define QUORVANDEL_HELP_H

// The usage, on standard output, with the plan's numbers and the layouts'
// names and files from their rows.
void printHelp();
// The version, the copyright and the licence.
void printVersion();

#endif
