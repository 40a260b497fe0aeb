#include "cli/help_texts.h"

#include "engine/interval_limits.h"

namespace vellumar::cli {

namespace {

// The desktops are the ones this build holds (cmake/desktop_summary.cmake),
// so the help never offers one the program would refuse.
constexpr std::string_view kDesktopOptions =
    "  --desktop NAME   desktop to use: " VELLUMAR_DESKTOP_LIST
    ";\n"
    "                   by default the one the session runs on (simulated is an\n"
    "                   in-memory desktop for tests, never chosen by itself)\n"
    "  --verbose        say on stderr which desktop was chosen and why, and how\n"
    "                   the timer thread of each recording and replay is scheduled\n";

constexpr std::string_view kGlobalOptions = "Global options (before or after the command):\n";

// What interrupts a run, and its exit status, in the words of each system: on
// Windows Ctrl+C and Ctrl+Break, and the console closed or the session ended.
#ifdef _WIN32
constexpr std::string_view kRecordEnds =
    "Samples the pointer and both mouse buttons every interval until the duration\n"
    "has passed, Esc is held down, or the program is interrupted (Ctrl+C,\n"
    "Ctrl+Break, its console closed), then writes NAME.trc and NAME.stp.\n";
constexpr std::string_view kReplayEnds =
    "until the end, Esc held down, or an interruption (Ctrl+C, Ctrl+Break, its\n"
    "console closed).\n";
constexpr std::string_view kExitStatuses =
    "Exit status: 0 success, 1 failure (one line on stderr says why), 2 wrong\n"
    "command line, 130 when interrupted by Ctrl+C or Ctrl+Break, 129 when its\n"
    "console is closed or the session ends (each after the buttons are released).\n";
#else
constexpr std::string_view kRecordEnds =
    "Samples the pointer and both mouse buttons every interval until the duration\n"
    "has passed, Esc is held down, or the program is interrupted (Ctrl+C, SIGTERM,\n"
    "SIGHUP), then writes NAME.trc and NAME.stp.\n";
constexpr std::string_view kReplayEnds =
    "until the end, Esc held down, or an interruption (Ctrl+C, SIGTERM, SIGHUP).\n";
constexpr std::string_view kExitStatuses =
    "Exit status: 0 success, 1 failure (one line on stderr says why), 2 wrong\n"
    "command line, 128 + the signal's number when interrupted (130 Ctrl+C,\n"
    "143 SIGTERM, 129 SIGHUP; also SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1 and\n"
    "SIGUSR2, each after the buttons are released). Ctrl+Z releases the\n"
    "buttons before the program stops; fg or bg takes the replay up again.\n";
#endif

// Speaks of a command's help, so the window, which has no commands, words these two lines itself.
constexpr std::string_view kAnswerOptions =
    "  --help           this help; with a command, that command's help\n"
    "  --version        print the version\n";

constexpr std::string_view kNameRule =
    "NAME is the recording's pair NAME.trc and NAME.stp, given with or without the\n"
    "extension.\n";

// "5 to 100 (default 20)", from the limits the interval is checked against.
std::string IntervalRange() {
    return std::to_string(kMinIntervalMs) + " to " + std::to_string(kMaxIntervalMs) + " (default " +
           std::to_string(kDefaultIntervalMs) + ")";
}

// The body must end with a newline: the one added here then makes an empty line before the NAME
// rule. Without it, the rule would follow directly under the body's last line.
std::string WithCommonParts(std::string_view body) {
    std::string text(body);
    text += '\n';
    text += kNameRule;
    text += '\n';
    text += kGlobalOptions;
    text += kDesktopOptions;
    text += kAnswerOptions;
    return text;
}

}  // namespace

// The std::string in front makes each + a string concatenation; two character pointers could not
// be added.
std::string VersionText() { return std::string(kProgramName) + " " + VELLUMAR_VERSION + "\n"; }

std::string WindowVersionText() { return std::string(kWindowProgramName) + " " + VELLUMAR_VERSION + "\n"; }

// Joins the shared desktop options with the window's own lines. It has no NAME rule, since the
// usage line takes no recording.
std::string WindowHelp() {
    std::string text =
        "Usage: vellumar10 [--desktop NAME] [--verbose]\n"
        "\n"
        "Opens the Vellumar10 window, which records how the mouse moves and its left\n"
        "and right buttons are pressed, and replays such a recording by driving the\n"
        "real pointer. vellumar10-cli does the same from a terminal.\n"
        "\n"
        "Options:\n";
    text += kDesktopOptions;
    text +=
        "  --help           this help\n"
        "  --version        print the version\n"
        "\n"
        "Exit status: 0 when the window is closed (also after SIGTERM, SIGINT or\n"
        "SIGHUP), 1 when no desktop or display can be used (one line on stderr says\n"
        "why), 2 wrong command line.\n";
    return text;
}

std::string ProgramHelp() {
    std::string text =
        "Usage: vellumar10-cli [--desktop NAME] [--verbose] COMMAND [OPTIONS] NAME\n"
        "\n"
        "Records how the mouse moves and its left and right buttons are pressed, and\n"
        "replays such a recording by driving the real pointer, without a window. The\n"
        "recordings are the same file pairs the Vellumar10 window reads and writes.\n"
        "\n"
        "Commands:\n"
        "  record NAME   record the pointer and both buttons into NAME.trc and NAME.stp\n"
        "  replay NAME   replay a recording on the desktop\n"
        "  info NAME     check a recording and tell its size, extent and presses\n"
        "  plot NAME     draw a recording's path into an SVG picture\n"
        "\n"
        "Run 'vellumar10-cli COMMAND --help' for a command's options.\n"
        "\n";
    text += kGlobalOptions;
    text += kDesktopOptions;
    text += kAnswerOptions;
    text +=
        "\n"
        "On success record, replay and plot print one line on stdout saying what\n"
        "they did; failures and interruptions are told in one line on stderr.\n"
        "\n";
    text += kExitStatuses;
    return text;
}

std::string RecordHelp() {
    std::string body =
        "Usage: vellumar10-cli record NAME [--interval MS] [--duration SECONDS]\n"
        "                      [--delay SECONDS] [--overwrite]\n"
        "\n";
    body += kRecordEnds;
    body +=
        "An existing pair of that name (in either letter case) is replaced only with\n"
        "--overwrite. An interrupted recording is written all the same. Prints the\n"
        "number of samples, the recording's length and the names of the files written.\n"
        "\n"
        "  --interval MS       milliseconds between samples, " +
        IntervalRange() +
        "\n"
        "  --duration SECONDS  how long to record, fractions allowed (2.5); the\n"
        "                      recording then holds SECONDS / interval samples,\n"
        "                      rounded up. Without it, until Esc or Ctrl+C\n"
        "  --delay SECONDS     wait this long before the first sample (time to reach\n"
        "                      the window to record), 0 to 86400 (default 0)\n"
        "  -f, --overwrite     replace an existing pair of the name\n"
        "\n"
        "Esc works only on a desktop that lets the program read the keyboard;\n"
        "Ctrl+C works everywhere.\n";
    return WithCommonParts(body);
}

std::string ReplayHelp() {
    std::string body =
        "Usage: vellumar10-cli replay NAME [--interval MS] [--from SAMPLE]\n"
        "                      [--offset X,Y] [--repeat N | --loop]\n"
        "\n"
        "Replays a recording as the window does: the pointer goes to every sample's\n"
        "pixel and the buttons change at their samples, one sample every interval,\n";
    body += kReplayEnds;
    body +=
        "Both buttons are released at every end. While stderr is a terminal, a\n"
        "progress bar there shows the sample, the total and the time left. Only one\n"
        "replay runs on a desktop at a time: a second one, from either program, is\n"
        "refused naming the first.\n"
        "\n"
        "  --interval MS   milliseconds between samples, " +
        IntervalRange() +
        "; the\n"
        "                  recording's own interval replays at its speed\n"
        "  --from SAMPLE   sample to start at, from 0 (default 0); passes after the\n"
        "                  first start at 0\n"
        "  --offset X,Y    pixels added to every sample, e.g. --offset -100,40; as\n"
        "                  far as the window's sliders reach: half the primary\n"
        "                  monitor's width (X) and height (Y) either way\n"
        "  --repeat N      play the recording N times (default 1)\n"
        "  --loop          play it again and again until stopped\n"
        "\n"
        "Esc works only on a desktop that lets the program read the keyboard;\n"
        "Ctrl+C works everywhere.\n";
    return WithCommonParts(body);
}

std::string InfoHelp() {
    return WithCommonParts(
        "Usage: vellumar10-cli info NAME [--interval MS] [--json]\n"
        "\n"
        "Checks a recording and prints what to know before replaying it: the number\n"
        "of samples, its length at the interval, the box its samples lie in, the\n"
        "smallest monitor (from 0,0) that holds them, and the presses and the\n"
        "longest press of each button. Opens no desktop: only with --desktop NAME\n"
        "does it tell whether the primary monitor of that desktop holds them\n"
        "(--json: primary_monitor, left out otherwise). A damaged pair prints the\n"
        "error, with file and line, and ends with status 1.\n"
        "\n"
        "  --interval MS   interval the length is told for, " +
        IntervalRange() +
        "\n"
        "  --json          print the figures as one JSON object\n");
}

std::string PlotHelp() {
    return WithCommonParts(
        "Usage: vellumar10-cli plot NAME -o FILE.svg [--interval MS]\n"
        "\n"
        "Draws the recording's path into an SVG picture: a line whose colour runs\n"
        "from the first sample to the last, a mark at every press (left of its\n"
        "sample) and release (right of it) of each button, a ring at the start and\n"
        "a diamond at the end, a monitor's outline, and a legend. Opens no desktop:\n"
        "the outline is the primary monitor of the desktop asked for with\n"
        "--desktop NAME, else the smallest monitor from 0,0 that holds the path.\n"
        "\n"
        "  -o, --output FILE   the picture to write (replaced when it exists); - or\n"
        "                      /dev/stdout writes it to standard output, alone\n"
        "  --interval MS       interval the legend's times are told for,\n"
        "                      " +
        IntervalRange() + "\n");
}

}  // namespace vellumar::cli
