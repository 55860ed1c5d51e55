// Start-up as a user sees it, timed from outside the programs on the X
// server of DISPLAY: from the process's start to its window mapped and first
// painted, as the X damage extension reports the window's first drawing.
// Four programs in turn, 100 rounds, their order rotating each round:
// Timbrola with its sound files present, Timbrola in an empty folder, a bare
// Qt 6 QDialog with the same widgets, size and title (bare_dialog), and the
// same dialog loaded from a module as Timbrola loads its desktop module
// (bare_dialog_from_module, beside bare_dialog): what a program that links no
// toolkit pays for loading Qt at run time. The medians of the paired ratios
// are printed beside the median times.
//
// Then click to first sample on the real program: XTest clicks on "Oboe"
// once the window has settled, each heard at a PulseAudio server of our own
// (the first press of the run included).
//
//   first_paint_bench TIMBROLA BARE_DIALOG [ROUNDS]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/startup/private_sound_server.h"
#include "tests/support/scratch_directory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The caller's environment with these NAME=value entries in place of its own.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& entries) {
    std::vector<std::string> environment = entries;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry(*variable);
        const std::string name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(entries.begin(), entries.end(), [&](const std::string& e) { return e.starts_with(name); }))
            environment.push_back(entry);
    }
    return environment;
}

// A program started in a folder, ended with SIGTERM when it goes.
class Started {
public:
    Started(const fs::path& program, const fs::path& folder, std::vector<std::string> environment) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string name = program.string();
        char* argv[] = {name.data(), nullptr};
        start_ = Clock::now();
        if (posix_spawn(&pid_, name.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Started() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    pid_t Pid() const { return pid_; }
    Clock::time_point Start() const { return start_; }

private:
    pid_t pid_ = -1;
    Clock::time_point start_;
};

// One connection to the X server that watches every new top-level window.
class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!damage || !damage->present) return;
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        pidAtom_ = Atom("_NET_WM_PID");  // its reply flushes the selection too
        usable_ = true;
    }
    ~Display() { xcb_disconnect(connection_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool Usable() const { return usable_; }

    // Waits for the first drawing into a viewable window of process pid; when
    // it came, or nothing within ten seconds (as when the damage record was
    // made after that drawing). The window is kept in window.
    std::optional<Clock::time_point> FirstPaint(pid_t pid, xcb_window_t& window) {
        watched_.clear();
        std::optional<Clock::time_point> painted;
        while (!painted) {
            xcb_generic_event_t* event = NextEvent(std::chrono::seconds(10));
            if (!event) break;
            const Clock::time_point now = Clock::now();
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (created->parent == root_ && !created->override_redirect) Watch(created->window);
            } else if (type == damageEvent_) {
                const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                auto found = watched_.find(damaged->drawable);
                if (found != watched_.end() && Viewable(found->first) && PidOf(found->first) == pid) {
                    painted = now;
                    window = found->first;
                }
            }
            free(event);
        }
        for (const auto& [watched, state] : watched_)
            if (watched != window) xcb_damage_destroy(connection_, state.damage);
        xcb_flush(connection_);
        return painted;
    }

    // Waits until the window has drawn nothing for quiet (a settled frame).
    void Settle(xcb_window_t window, std::chrono::milliseconds quiet) {
        auto found = watched_.find(window);
        if (found == watched_.end()) return;
        for (;;) {
            xcb_damage_subtract(connection_, found->second.damage, XCB_NONE, XCB_NONE);
            xcb_flush(connection_);
            xcb_generic_event_t* event = NextEvent(quiet);
            if (!event) return;
            free(event);
        }
    }

    // Presses and releases the left button at (x, y) of the window, given as fractions of its size; when it was let go.
    Clock::time_point Click(xcb_window_t window, double x, double y) {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
        const auto rootX = static_cast<int16_t>(origin->dst_x + geometry->width * x);
        const auto rootY = static_cast<int16_t>(origin->dst_y + geometry->height * y);
        free(geometry);
        free(origin);
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, rootX, rootY, 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));  // all of it arrived
        return Clock::now();
    }

private:
    struct Watched {
        xcb_damage_damage_t damage;
    };

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        free(reply);
        return atom;
    }

    void Watch(xcb_window_t window) {
        const xcb_damage_damage_t damage = xcb_generate_id(connection_);
        xcb_damage_create(connection_, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(connection_);
        watched_[window] = {damage};
    }

    // Mapped, and so are all its ancestors.
    bool Viewable(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return viewable;
    }

    pid_t PidOf(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }

    // The next event, or nullptr when none came within the limit.
    xcb_generic_event_t* NextEvent(std::chrono::milliseconds limit) {
        const Clock::time_point deadline = Clock::now() + limit;
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) return event;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || xcb_connection_has_error(connection_)) return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&descriptor, 1, static_cast<int>(left));
        }
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    int damageEvent_ = -1;
    xcb_atom_t pidAtom_ = XCB_NONE;
    bool usable_ = false;
    std::map<xcb_window_t, Watched> watched_;
};

struct Contender {
    const char* name;
    fs::path program;
    bool emptyFolder;
    std::vector<double> times;  // milliseconds to the first paint, one a round
};

int Run(const fs::path& timbrola, const fs::path& bare, int rounds) {
    Display display;
    if (!display.Usable()) {
        std::fprintf(stderr, "no X server with the damage extension on DISPLAY\n");
        return 1;
    }
    ScratchDirectory scratch(ScratchDirectory::Use::Aside);
    const fs::path runtime = scratch / "runtime", present = scratch / "present";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    fs::create_directory(present);
    const std::vector<std::string> environment =
        EnvironmentWith({"XDG_RUNTIME_DIR=" + runtime.string(), "QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy"});

    std::vector<Contender> contenders = {
        {"timbrola, files present", timbrola, false, {}},
        {"timbrola, empty folder", timbrola, true, {}},
        {"bare Qt dialog", bare, false, {}},
        {"bare dialog from a module", bare.parent_path() / "bare_dialog_from_module", false, {}},
    };
    // One start of each, untimed: the files are made, the caches warm.
    int missed = 0;
    for (int round = -1; round < rounds; ++round) {
        std::vector<double> times(contenders.size());  // this round's, kept only when all were seen
        bool seen = true;
        for (std::size_t turn = 0; turn < contenders.size() && seen; ++turn) {
            const std::size_t index = (turn + static_cast<std::size_t>(std::max(round, 0))) % contenders.size();
            const Contender& contender = contenders[index];
            const fs::path folder = contender.emptyFolder ? scratch / ("empty-" + std::to_string(round)) : present;
            fs::create_directories(folder);
            xcb_window_t window = XCB_NONE;
            std::optional<Clock::time_point> painted;
            Clock::time_point start;
            {
                const Started program(contender.program, folder, environment);
                start = program.Start();
                if (program.Pid() > 0) painted = display.FirstPaint(program.Pid(), window);
            }
            if (contender.emptyFolder) fs::remove_all(folder);
            seen = painted.has_value();
            if (seen)
                times[index] = Milliseconds(*painted - start);
            else
                std::fprintf(stderr, "%s: no first paint seen; the round is run again\n", contender.name);
        }
        if (!seen) {
            if (++missed > 10) return 1;
            --round;
        } else if (round >= 0) {
            for (std::size_t i = 0; i < contenders.size(); ++i)
                contenders[i].times.push_back(times[i]);
        }
    }

    const auto ratios = [&](const Contender& over, const Contender& under) {
        std::vector<double> paired;
        for (std::size_t i = 0; i < over.times.size(); ++i)
            paired.push_back(over.times[i] / under.times[i]);
        return Median(paired);
    };
    std::printf("Start to first paint on the X server, %d rounds (median):\n", rounds);
    for (const Contender& contender : contenders)
        std::printf("  %-26s %7.2f ms\n", contender.name, Median(contender.times));
    std::printf("  files present / bare dialog   %.3f  (goal <= 1.03)\n", ratios(contenders[0], contenders[2]));
    std::printf("  empty folder / files present  %.3f  (goal <= 1.05)\n", ratios(contenders[1], contenders[0]));
    std::printf("  from a module / bare dialog   %.3f  (Qt loaded at run time)\n",
                ratios(contenders[3], contenders[2]));
    std::printf("  files present / from a module %.3f\n", ratios(contenders[0], contenders[3]));

    // Click to first sample, on the program as installed in the build: its sound server our own.
    PrivateSoundServer server(scratch.Path());
    if (!server.Started()) {
        std::fprintf(stderr, "no PulseAudio server could be started\n");
        return 1;
    }
    std::vector<std::string> soundEnvironment = EnvironmentWith(
        {"XDG_RUNTIME_DIR=" + runtime.string(), "QT_QPA_PLATFORM=xcb", "PULSE_SERVER=" + server.Address()});
    std::erase_if(soundEnvironment, [](const std::string& e) { return e.starts_with("SDL_AUDIODRIVER="); });
    const Started program(timbrola, present, soundEnvironment);
    xcb_window_t window = XCB_NONE;
    if (!display.FirstPaint(program.Pid(), window)) return 1;
    std::vector<double> latencies;
    for (int click = 0; click < 25; ++click) {
        display.Settle(window, std::chrono::milliseconds(250));
        while (!server.QuietFor(std::chrono::milliseconds(100)))
            display.Settle(window, std::chrono::milliseconds(20));
        server.Listen();
        // "Oboe" sits at the middle of the top row, a third of the way down.
        const Clock::time_point clicked = display.Click(window, 0.5, 1.0 / 3);
        std::optional<Clock::time_point> heard;
        while (!(heard = server.FirstSample()) && Clock::now() - clicked < std::chrono::seconds(5))
            display.Settle(window, std::chrono::milliseconds(1));
        if (!heard) {
            std::fprintf(stderr, "a click's sound never reached the sound server\n");
            return 1;
        }
        latencies.push_back(Milliseconds(*heard - clicked));
    }
    std::printf("Click to first sample at the sound server, %zu clicks:\n", latencies.size());
    std::printf("  first click %.2f ms, median %.2f ms, slowest %.2f ms  (goal: median <= 10)\n", latencies.front(),
                Median(latencies), *std::max_element(latencies.begin(), latencies.end()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TIMBROLA BARE_DIALOG [ROUNDS]\n", argv[0]);
        return 2;
    }
    return Run(fs::absolute(argv[1]), fs::absolute(argv[2]), argc > 3 ? std::atoi(argv[3]) : 100);
}
