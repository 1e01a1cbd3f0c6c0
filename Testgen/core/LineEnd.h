// How a line of a test file ends: the one type every part of the program
// that writes, compares or reads the files speaks of.
#ifndef QUORVANDEL_LINE_END_H
#define QUORVANDEL_LINE_END_H

#include "platform/Platform.h"

enum class LineEnd { LF, CRLF };

// How a text file's lines end here.
constexpr LineEnd TEXT_LINE_END = platform::TEXT_ENDS_IN_CRLF ? LineEnd::CRLF : LineEnd::LF;

#endif
