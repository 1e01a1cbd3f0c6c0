// How a line of a test file ends: the one type every part of the program
// that writes, compares or reads the files speaks of.
#ifndef QUORVANDEL_LINE_END_H
#define QUORVANDEL_LINE_END_H

enum class LineEnd { LF, CRLF };

#endif
