// What the judges' validator has of the kernel table: the reader's portable
// path alone, so that its one file builds anywhere, with nothing else.
#ifndef QUORVANDEL_PORTABLE_KERNELS_H
#define QUORVANDEL_PORTABLE_KERNELS_H

struct Kernels {
    int (*skipLinesWide)(const unsigned char* p, const unsigned char* end, int cols, int safe,
                         bool negativeOk, int maxLines, const unsigned char** stop);
};

inline int noWideLines(const unsigned char*, const unsigned char*, int, int, bool, int, const unsigned char**)
{
    return 0;
}

inline const Kernels& kernels()
{
    static const Kernels table = {noWideLines};
    return table;
}

#endif
