#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace vellumar::testing {

// A throwaway X server owned by a test: Xvfb with one 1024x768 screen on a
// display number it picks itself (-displayfd), so parallel tests never collide,
// and with -noreset, so pointer and key state survive clients coming and going.
class XvfbServer {
public:
    // Starts the server with extra_arguments appended and returns once it accepts
    // clients. Throws std::runtime_error when it does not within a few seconds.
    explicit XvfbServer(const std::vector<std::string>& extra_arguments = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N"
    const std::string& DisplayName() const { return display_name_; }

    // Ends the server now and waits for it.
    void Stop();

private:
    pid_t pid_ = -1;
    std::string display_name_;
};

}  // namespace vellumar::testing
