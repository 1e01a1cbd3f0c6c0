// A solution for the tests under wine: its standard input to its standard
// output, byte for byte.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

int main()
{
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    static char block[1 << 16];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, stdin)) > 0;) {
        if (std::fwrite(block, 1, got, stdout) != got) return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
