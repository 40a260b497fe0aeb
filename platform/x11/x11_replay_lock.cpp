#include "platform/x11/x11_replay_lock.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vellumar {

namespace {

// The selection, and the root window's property where its owner names itself
// for a second replay to say whom it waits for.
constexpr std::string_view kSelection = "VELLUMAR10_REPLAY";
constexpr std::string_view kHolderProperty = "VELLUMAR10_REPLAY_HOLDER";

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t AtomNamed(xcb_connection_t* connection, std::string_view name) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_window_t OwnerOf(xcb_connection_t* connection, xcb_atom_t selection) {
    const Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr),
        &std::free);
    return reply ? reply->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

std::string ReadHolder(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t property) {
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_STRING, 0, 64), nullptr),
        &std::free);
    if (!reply || reply->format != 8) return "";
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Through XCB rather than Xlib: a server that goes away while the lock is
// held only closes this connection, where Xlib's would end the process.
class X11ReplayLock final : public ReplayLock {
public:
    X11ReplayLock(std::string display_name, const std::string& holder)
        : display_name_(std::move(display_name)),
          holder_(holder + ", process " + std::to_string(::getpid())) {}
    ~X11ReplayLock() override { Release(); }
    X11ReplayLock(const X11ReplayLock&) = delete;
    X11ReplayLock& operator=(const X11ReplayLock&) = delete;

    ReplayLockResult Take() override {
        if (connection_ != nullptr) return {};
        int screen_number = 0;
        xcb_connection_t* connection = xcb_connect(display_name_.c_str(), &screen_number);
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            return {ReplayLockResult::Outcome::Failed,
                    "cannot be asked: there is no connection to the X display \"" + display_name_ + "\""};
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_atom_t selection = AtomNamed(connection, kSelection);
        const xcb_atom_t holder_property = AtomNamed(connection, kHolderProperty);
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Grabbed, the server handles no other client between the look and
        // the taking, so two replays never both find the selection free.
        xcb_grab_server(connection);
        const bool free = OwnerOf(connection, selection) == XCB_WINDOW_NONE;
        if (free) {
            xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, holder_property, XCB_ATOM_STRING, 8,
                                static_cast<std::uint32_t>(holder_.size()), holder_.data());
        }
        xcb_ungrab_server(connection);
        if (!free || OwnerOf(connection, selection) != window) {
            ReplayLockResult refused{ReplayLockResult::Outcome::HeldElsewhere,
                                     ReadHolder(connection, root, holder_property)};
            xcb_disconnect(connection);
            return refused;
        }
        connection_ = connection;
        return {};
    }

    // Closing the connection destroys the window and with it the ownership.
    void Release() override {
        if (connection_ == nullptr) return;
        xcb_disconnect(connection_);
        connection_ = nullptr;
    }

private:
    const std::string display_name_;
    const std::string holder_;
    xcb_connection_t* connection_ = nullptr;
};

}  // namespace

std::unique_ptr<ReplayLock> OpenX11ReplayLock(const std::string& display_name, const std::string& holder) {
    return std::make_unique<X11ReplayLock>(display_name, holder);
}

}  // namespace vellumar
