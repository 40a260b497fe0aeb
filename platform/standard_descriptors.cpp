#include "platform/standard_descriptors.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vellumar {

void EnsureStandardDescriptorsOpen() {
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        // open gives the lowest free number, which is fd itself since the
        // lower ones are open by now.
        const int opened = ::open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
#endif
}

}  // namespace vellumar
