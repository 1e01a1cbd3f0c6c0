// The reader on bytes held in memory, as the unit tests and the fuzz
// targets hand it their inputs: the program reads only streams.
#ifndef QUORVANDEL_MEMORY_READER_H
#define QUORVANDEL_MEMORY_READER_H

#include <cstddef>

#include "format/Reader.h"

inline void readerStartMemory(TestReader& r, const char* data, std::size_t size)
{
    readerStart(r, nullptr);
    r.base = r.p = reinterpret_cast<const unsigned char*>(data);
    r.e = r.p + size;
}

#endif
