// How a text file's lines end on this platform, as a line end.
#ifndef QUORVANDEL_TEXT_LINE_END_H
#define QUORVANDEL_TEXT_LINE_END_H

#include "core/LineEnd.h"
#include "platform/Platform.h"

constexpr LineEnd TEXT_LINE_END = platform::TEXT_ENDS_IN_CRLF ? LineEnd::CRLF : LineEnd::LF;

#endif
