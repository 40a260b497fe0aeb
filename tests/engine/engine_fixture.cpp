#include "tests/engine/engine_fixture.h"

#include "tests/engine/event_flags.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <utility>

namespace vellumar {

void PrintTo(const DesktopAction& action, std::ostream* out) {
    const auto& target = action.event.move_to;
    if (action.kind == DesktopAction::Kind::Placement) {
        *out << "Placement(" << target->x << ", " << target->y << ")";
        return;
    }
    const std::uint32_t flags = testing::EventFlags(action.event);
    *out << "Injection(";
    const char* separator = "";
    for (const auto& [flag, name] :
         {std::pair{testing::kMove, "move"}, std::pair{testing::kLeftDown, "left down"},
          std::pair{testing::kLeftUp, "left up"}, std::pair{testing::kRightDown, "right down"},
          std::pair{testing::kRightUp, "right up"}}) {
        if ((flags & flag) == 0) continue;
        *out << separator << name;
        separator = " | ";
    }
    if (target) *out << ", " << target->x << ", " << target->y;
    *out << ")";
}

void PrintTo(const TracePoint& point, std::ostream* out) {
    *out << "{" << point.X << ", " << point.Y << ", " << point.Buttons << "}";
}

}  // namespace vellumar

namespace vellumar::testing {

EngineTest::EngineTest() : working_folder_("vellumar-engine-"), folder_(working_folder_.Path()) {}

// The engine goes before the members it was built on, including the clock its callback advances
// through this.
EngineTest::~EngineTest() { engine_.reset(); }

void EngineTest::Create() {
    // The clock moves before it is read, so the first reading is already one display_step_ past
    // zero.
    engine_ = std::make_unique<Engine>(panel_, desktop_, timers_, nullptr,
                                       [this] { return display_clock_ += display_step_; });
    panel_.Attach(*engine_);
    engine_->FormCreate();
}

void EngineTest::CreateWithDefaultPair(const std::vector<TracePoint>& samples) {
    WritePairFiles("default", samples);
    Create();
}

void EngineTest::Tick(int times) {
    for (int i = 0; i < times; ++i) {
        // Work posted by one tick runs before the next tick, so several ticks don't pile up in the
        // queue.
        timers_.TickAll();
        panel_.RunPosted();
    }
}

void EngineTest::WriteFile(const std::string& name, const std::string& bytes) {
    // Binary mode keeps "\r\n" as written on every platform, and the temporary stream closes at
    // the end of the statement, so the bytes are there for the next reader.
    std::ofstream(name, std::ios::binary) << bytes;
}

// A file that is missing reads as an empty string, just like an empty one.
std::string EngineTest::ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void EngineTest::WritePairFiles(const std::string& base, const std::vector<TracePoint>& samples) {
    WriteFile(base + ".trc", TraceText(samples));
    WriteFile(base + ".stp", std::to_string(samples.size()) + "\r\n");
}

std::string EngineTest::TraceText(const std::vector<TracePoint>& samples) {
    std::string lines;
    for (const TracePoint& p : samples) {
        lines += std::to_string(p.X) + "," + std::to_string(p.Y) + "," + std::to_string(p.Buttons) + "\r\n";
    }
    return lines;
}

void EngineTest::StartAndTick(const std::vector<TracePoint>& samples) {
    engine_->StartClick();
    for (const TracePoint& p : samples) {
        // Position and buttons are set before the tick that samples them; Buttons is a bit mask,
        // so 3 holds both down.
        desktop_.SetPointer({p.X, p.Y});
        desktop_.SetButton(MouseButton::Left, (p.Buttons & kLeftButton) != 0);
        desktop_.SetButton(MouseButton::Right, (p.Buttons & kRightButton) != 0);
        Tick();
    }
}

void EngineTest::Record(const std::vector<TracePoint>& samples) {
    StartAndTick(samples);
    desktop_.SetButton(MouseButton::Left, false);
    desktop_.SetButton(MouseButton::Right, false);
    engine_->StopClick();
    panel_.RunPosted();
}

std::vector<DesktopAction> EngineTest::MouseEvents() const {
    std::vector<DesktopAction> events;
    for (const DesktopAction& action : desktop_.Actions()) {
        if (action.kind == DesktopAction::Kind::Injection) events.push_back(action);
    }
    return events;
}

std::vector<std::uint32_t> EngineTest::MouseEventFlags() const {
    std::vector<std::uint32_t> flags;
    for (const DesktopAction& action : MouseEvents()) flags.push_back(EventFlags(action.event));
    return flags;
}

std::vector<DesktopAction> EngineTest::Placements() const {
    std::vector<DesktopAction> placements;
    for (const DesktopAction& action : desktop_.Actions()) {
        if (action.kind == DesktopAction::Kind::Placement) placements.push_back(action);
    }
    return placements;
}

std::vector<TracePoint> EngineTest::DistinctSamples(int count) {
    std::vector<TracePoint> samples;
    // Positions first repeat after 7000 samples, and they stay within the 1024 by 768 desktop: x
    // ends at 1009, y at 719.
    for (int i = 0; i < count; ++i) samples.push_back({10 + i % 1000, 20 + i % 700, kNoButton});
    return samples;
}

bool EngineTest::MentionsIgnoringCase(const std::string& text, const std::string& word) {
    const auto lower = [](std::string s) {
        // The unsigned char matters for names outside ASCII, as tolower is undefined for negative
        // values other than EOF.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    return lower(text).find(lower(word)) != std::string::npos;
}

}  // namespace vellumar::testing
