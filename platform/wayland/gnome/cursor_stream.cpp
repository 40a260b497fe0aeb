#include "platform/wayland/gnome/cursor_stream.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace vellumar::gnome {

namespace {

// Bytes of cursor metadata with a bitmap of this size.
constexpr std::uint32_t CursorMetaSize(std::uint32_t width, std::uint32_t height) {
    // Four bytes a pixel: 64 by 64 needs 16384 bytes plus the two headers. The product is 32-bit
    // and would wrap at 32768 by 32768; the largest size asked for here is 1024 by 1024.
    return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + width * height * 4;
}

// mutter's formats; which one is agreed does not matter, since no frame is
// read.
constexpr std::array<spa_video_format, 2> kFormats{SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA};

// The pod returned lies inside the builder's storage, so that storage must live until PipeWire has
// been given the pod.
const spa_pod* BuildFormat(spa_pod_builder& builder) {
    spa_rectangle default_size{1024, 768};
    spa_rectangle min_size{1, 1};
    spa_rectangle max_size{16384, 16384};
    spa_pod_frame object;
    spa_pod_frame choice;
    spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_add(&builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
                        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), 0);
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_format, 0);
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
    // The first value of an Enum choice is the default and the alternatives follow it, so the
    // first format is written twice: BGRx, then BGRx and BGRA.
    spa_pod_builder_id(&builder, kFormats[0]);
    for (spa_video_format format : kFormats) spa_pod_builder_id(&builder, format);
    spa_pod_builder_pop(&builder, &choice);
    spa_pod_builder_add(&builder, SPA_FORMAT_VIDEO_size,
                        SPA_POD_CHOICE_RANGE_Rectangle(&default_size, &min_size, &max_size), 0);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
}

// Shared memory only, never mapped here: the frames' pixels stay untouched.
const spa_pod* BuildBuffers(spa_pod_builder& builder) {
    // Asks for four buffers, accepting 2 to 16, with one block each. The data type is a set of
    // bits, one per type, hence the shift.
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)));
}

// A stream carries only the metadata both ends declare, so the cursor's is
// asked for here too, with room for any bitmap mutter puts in it (it sends up
// to 384 by 384): the size agreed is then the compositor's own.
const spa_pod* BuildCursorMeta(spa_pod_builder& builder) {
    // Serves as both the default and the minimum of the range.
    const auto smallest = static_cast<int>(CursorMetaSize(64, 64));
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
        SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(smallest, smallest, static_cast<int>(CursorMetaSize(1024, 1024)))));
}

}  // namespace

// Owns every PipeWire object of the stream and is the data pointer its callbacks receive, so it
// must stay at one address. Pointers are null until their object exists, which lets the destructor
// clear up after a start that failed halfway.
struct CursorStream::Loop {
    explicit Loop(CursorSink& cursor_sink) : sink(cursor_sink) { pw_init(nullptr, nullptr); }

    // The loop's thread is stopped and the listeners taken off first, so no
    // event runs into what follows.
    ~Loop() {
        // Called without the loop's lock: stopping waits for the thread to finish, and the thread
        // may need that lock to do so.
        if (thread_loop != nullptr) pw_thread_loop_stop(thread_loop);
        if (stream != nullptr) {
            // Connect adds each listener right after its null check, so a stream or core that is
            // not null has its hook attached.
            spa_hook_remove(&stream_listener);
            pw_stream_destroy(stream);
        }
        if (core != nullptr) {
            spa_hook_remove(&core_listener);
            pw_core_disconnect(core);
        }
        // Taken down in reverse order of making: the stream uses the core, the core the context,
        // and the context the loop.
        if (context != nullptr) pw_context_destroy(context);
        if (thread_loop != nullptr) pw_thread_loop_destroy(thread_loop);
        pw_deinit();
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // With the loop locked. PipeWire owns the descriptor once it is passed on.
    int Connect(StreamSource source);

    static pw_core_events CoreEvents() {
        pw_core_events events{};
        // The version tells PipeWire which entries the table has; callbacks left null are skipped.
        events.version = PW_VERSION_CORE_EVENTS;
        events.error = &OnCoreError;
        return events;
    }

    static pw_stream_events StreamEvents() {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &OnStateChanged;
        events.param_changed = &OnParamChanged;
        events.process = &OnProcess;
        return events;
    }

    // Listeners point at their tables for as long as they are attached.
    const pw_core_events core_events = CoreEvents();
    const pw_stream_events stream_events = StreamEvents();

    CursorSink& sink;
    pw_thread_loop* thread_loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook core_listener{};
    spa_hook stream_listener{};
    bool ended = false;

    // Passes on only the first reason. One failure can arrive both as a core error and as a state
    // change, and the sink should hear of a single end.
    void End(const std::string& why) {
        if (ended) return;
        ended = true;
        sink.StreamEnded(why);
    }

    static void OnCoreError(void* data, std::uint32_t id, int, int, const char* message) {
        // Errors with another id concern a single object, not the connection; those of the stream
        // arrive in OnStateChanged.
        if (id != PW_ID_CORE) return;
        static_cast<Loop*>(data)->End(std::string("PipeWire ended the monitor's stream (") +
                                      (message != nullptr ? message : "no reason given") + ").");
    }

    static void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
        auto* loop = static_cast<Loop*>(data);
        if (state == PW_STREAM_STATE_ERROR) {
            // Both error texts may be null, and building a string from a null pointer is
            // undefined, hence the substitute words.
            loop->End(std::string("The monitor's stream failed (") +
                      (error != nullptr ? error : "no reason given") + ").");
        } else if (state == PW_STREAM_STATE_UNCONNECTED) {
            loop->End("The compositor closed the monitor's stream.");
        }
    }

    static void OnParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
        auto* loop = static_cast<Loop*>(data);
        // A null param means the format was cleared, and other kinds of param come through here as
        // well; neither carries a size.
        if (param == nullptr || id != SPA_PARAM_Format) return;
        spa_video_info_raw format{};
        if (spa_format_video_raw_parse(param, &format) < 0) return;
        // Runs for each format agreed, so the sink may be given a new size while the stream lives.
        loop->sink.StreamSize(ScreenSize{static_cast<std::int32_t>(format.size.width),
                                         static_cast<std::int32_t>(format.size.height)});
        // Both pods share this storage. It is fixed and never reallocated, so the first pointer
        // stays good while the second pod is built.
        std::array<std::uint8_t, 1024> storage{};
        spa_pod_builder builder{};
        spa_pod_builder_init(&builder, storage.data(), storage.size());
        std::array<const spa_pod*, 2> params{
            BuildBuffers(builder),
            BuildCursorMeta(builder),
        };
        pw_stream_update_params(loop->stream, params.data(), params.size());
    }

    // Only the newest frame counts: older ones queued behind it are handed
    // back unread.
    static void OnProcess(void* data) {
        auto* loop = static_cast<Loop*>(data);
        pw_buffer* newest = nullptr;
        // With frames A, B and C waiting, A and B go straight back and C is read. Each buffer
        // taken must be returned, or the stream would run out of them.
        while (pw_buffer* next = pw_stream_dequeue_buffer(loop->stream)) {
            if (newest != nullptr) pw_stream_queue_buffer(loop->stream, newest);
            newest = next;
        }
        if (newest == nullptr) return;
        const auto* cursor = static_cast<const spa_meta_cursor*>(
            spa_buffer_find_meta_data(newest->buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
        // A frame without cursor metadata says nothing about the pointer, so the sink is not
        // called. Metadata marked invalid does say something: no cursor here, passed on as
        // nullopt.
        if (cursor != nullptr) {
            if (spa_meta_cursor_is_valid(cursor)) {
                loop->sink.CursorSeen(Pixel{cursor->position.x, cursor->position.y});
            } else {
                loop->sink.CursorSeen(std::nullopt);
            }
        }
        // Returned only after the metadata has been read, since it lies in the buffer and the
        // compositor may refill it once it is back.
        pw_stream_queue_buffer(loop->stream, newest);
    }
};

// Gives a negative number on failure and leaves whatever was made to the destructor. A negative
// descriptor means there is none to use, and the default PipeWire daemon is contacted instead.
int CursorStream::Loop::Connect(StreamSource source) {
    core = source.pipewire_fd >= 0 ? pw_context_connect_fd(context, source.pipewire_fd, nullptr, 0)
                                   : pw_context_connect(context, nullptr, 0);
    if (core == nullptr) return -1;
    pw_core_add_listener(core, &core_listener, &core_events, this);
    stream = pw_stream_new(core, "Vellumar10 pointer",
                           pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                             PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (stream == nullptr) return -1;
    pw_stream_add_listener(stream, &stream_listener, &stream_events, this);
    std::array<std::uint8_t, 1024> storage{};
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, storage.data(), storage.size());
    const spa_pod* format = BuildFormat(builder);
    // A good result only means the request was made; a later refusal arrives through
    // OnStateChanged. No flag asks for buffers to be mapped, which is what keeps the pixels out of
    // this process's reading.
    return pw_stream_connect(stream, PW_DIRECTION_INPUT, source.node_id, PW_STREAM_FLAG_AUTOCONNECT, &format,
                             1);
}

CursorStream::CursorStream(StreamSource source, CursorSink& sink) : loop_(std::make_unique<Loop>(sink)) {
    Loop& loop = *loop_;
    loop.thread_loop = pw_thread_loop_new("vellumar-cursor", nullptr);
    if (loop.thread_loop != nullptr)
        loop.context = pw_context_new(pw_thread_loop_get_loop(loop.thread_loop), nullptr, 0);
    // A null context also covers a thread loop that could not be made, since the context is only
    // tried with one.
    if (loop.context == nullptr || pw_thread_loop_start(loop.thread_loop) < 0) {
        // Nothing has taken the descriptor over yet, so it is closed here. After Connect it is
        // PipeWire's, and closing it again could hit an unrelated file.
        if (source.pipewire_fd >= 0) close(source.pipewire_fd);
        throw std::runtime_error("PipeWire's thread for the monitor's stream could not start.");
    }
    // The thread is already running, so calls on its objects from this one need the lock.
    pw_thread_loop_lock(loop.thread_loop);
    const int connected = loop.Connect(source);
    // Unlocked before the throw: unwinding destroys loop_, which waits for the thread to stop and
    // could hang if the lock were still held.
    pw_thread_loop_unlock(loop.thread_loop);
    if (connected < 0)
        throw std::runtime_error("PipeWire cannot be reached, so the pointer's position cannot be followed.");
}

// Defined here because unique_ptr needs the complete Loop type to delete it.
CursorStream::~CursorStream() = default;

void CursorStream::Pause() {
    pw_thread_loop_lock(loop_->thread_loop);
    pw_stream_set_active(loop_->stream, false);
    pw_thread_loop_unlock(loop_->thread_loop);
}

}  // namespace vellumar::gnome
