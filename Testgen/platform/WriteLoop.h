// The loop of a write that the system may take in parts: the platform
// files' writeAll, around the system's own call.
#ifndef QUORVANDEL_WRITE_LOOP_H
#define QUORVANDEL_WRITE_LOOP_H

#include <cerrno>
#include <cstddef>

namespace platform {

// Calls writeOnce(data, count), the count written or -1 with errno set,
// until all len bytes are written, retrying short writes and EINTR.
template <typename WriteOnce>
bool writeAllWith(WriteOnce writeOnce, const char* data, std::size_t len)
{
    while (len > 0) {
        const long long written = writeOnce(data, len);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        len -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace platform

#endif
