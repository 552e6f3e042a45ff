// Cold start of QueltStation to its job entry window, shown and first painted, against a bare Qt
// Widgets window (bench_startup_bare: a QWidget with a label) on the same display. Each program is
// started RUNS times, in turns, and timed from the fork that starts it to the first paint its probe
// reports (QUELT_STARTUP_PROBE, station/app/StartupProbe.h); both then close themselves. Prints the
// medians and spreads, the ratio of the medians, and for the station also when the log viewer had
// painted in front of the job entry window and when the process had ended.
//
// The display is the one given: DISPLAY (Qt's xcb) unless QT_QPA_PLATFORM names another platform;
// with no DISPLAY, offscreen, and the output says so. The station runs on a private data root
// written like the demo's (radar-sim --write-demo, queltctl settings defaults and the demo's
// checklists) in a temporary folder, with HOME, the XDG folders and the temporary folder (TMPDIR)
// there too. The station's single-instance lock is a file in the temporary folder, so the benchmark
// takes a private one and never meets the lock of a station that runs on this computer.
//
// Target: the station's median within 1.2 times the bare window's.
//
// Usage: bench_startup [--runs N] [--keep] [--station PROGRAM]
//   --runs N           timed runs of each program (default 20)
//   --keep             leaves the temporary folder, with the programs' output, in place
//   --station PROGRAM  times that station program (another build of it, to compare) instead of
//                      the one built beside the benchmark
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC, the probe's clock

constexpr int kWarmUpRuns = 2;
constexpr auto kRunLimit = std::chrono::seconds(30);

struct Environment {
    fs::path folder;
    std::vector<std::string> variables; // NAME=VALUE, for execve
};

// The benchmark's own environment with the given variables set in place of the inherited ones.
std::vector<std::string> WithVariables(const std::map<std::string, std::string>& set) {
    std::vector<std::string> out;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (!set.count(name))
            out.push_back(text);
    }
    for (const auto& [name, value] : set)
        out.push_back(name + "=" + value);
    return out;
}

struct Outcome {
    bool started = false;
    int status = -1;       // waitpid's status
    double endSeconds = 0; // from the fork to the end of the process
    bool timedOut = false;
};

// Starts `argv` with `env` (stdout and stderr appended to `output`) and waits for its end.
// `forked` is the moment just before the fork.
Outcome RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const fs::path& output, Clock::time_point& forked) {
    Outcome outcome;
    std::vector<char*> args, vars;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& v : env)
        vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0)
        return outcome;
    forked = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        const int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0)
            ::dup2(in, STDIN_FILENO);
        ::execve(args[0], args.data(), vars.data());
        _exit(127);
    }
    ::close(out);
    if (pid < 0)
        return outcome;
    outcome.started = true;
    for (;;) {
        const pid_t done = ::waitpid(pid, &outcome.status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return outcome;
        if (Clock::now() - forked > kRunLimit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &outcome.status, 0);
            outcome.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    outcome.endSeconds = std::chrono::duration<double>(Clock::now() - forked).count();
    return outcome;
}

bool Succeeded(const Outcome& o) {
    return o.started && !o.timedOut && WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0;
}

std::string HowItEnded(const Outcome& o) {
    if (!o.started)
        return "could not be started";
    if (o.timedOut)
        return "was still running after " + std::to_string(kRunLimit.count()) + " s and was killed";
    if (WIFSIGNALED(o.status))
        return std::string("was ended by signal ") + strsignal(WTERMSIG(o.status));
    return "ended with exit code " + std::to_string(WEXITSTATUS(o.status));
}

// The probe's lines: "<name> <nanoseconds of the monotonic clock>".
std::map<std::string, long long> ReadProbe(const fs::path& file) {
    std::map<std::string, long long> marks;
    std::ifstream in(file);
    std::string name;
    long long ns = 0;
    while (in >> name >> ns)
        marks.emplace(name, ns);
    return marks;
}

double SecondsSince(Clock::time_point start, long long ns) {
    const auto start_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    return double(ns - start_ns) / 1e9;
}

struct Series {
    std::vector<double> values;
    double Quantile(double q) const {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        if (v.empty())
            return 0;
        const double at = q * double(v.size() - 1);
        const size_t below = size_t(at);
        const size_t above = std::min(below + 1, v.size() - 1);
        return v[below] + (v[above] - v[below]) * (at - double(below));
    }
    double Median() const { return Quantile(0.5); }
};

void PrintRow(const char* what, const Series& s) {
    std::printf("  %-40s %8.4f %8.4f %8.4f %8.4f %8.4f\n", what, s.Median(), s.Quantile(0.25),
                s.Quantile(0.75), s.Quantile(0), s.Quantile(1));
}

[[noreturn]] void Fail(const std::string& message, const Environment& env) {
    std::fprintf(stderr, "bench_startup: %s\n(the temporary folder %s is kept)\n", message.c_str(),
                 env.folder.c_str());
    std::exit(1);
}

// The demo's data root, as scripts/common.sh write_demo writes it.
void WriteDemo(const Environment& env, const fs::path& root) {
    const fs::path log = env.folder / "demo-output.txt";
    const fs::path settings = root / "QUELT_Config" / "QUELT Settings.queltbin";
    std::vector<std::vector<std::string>> steps = {
        {RADAR_SIM_EXE, "--write-demo", (env.folder / "demo").string(), "--data-root", root.string(),
         "--listen", "127.0.0.1:8000"},
        {QUELTCTL_EXE, "settings", "defaults", settings.string()},
    };
    for (const char* list : {"pre-iml", "pre-tool", "post-iml", "post-tool"})
        steps.push_back({QUELTCTL_EXE, "settings", "checklist", settings.string(), list,
                         std::string(DEMO_CHECKLISTS) + "/checklist-" + list + ".txt"});
    for (const auto& step : steps) {
        Clock::time_point forked;
        if (const Outcome o = RunProgram(step, env.variables, log, forked); !Succeeded(o))
            Fail(step[0] + " " + HowItEnded(o) + " writing the demo data root; see " + log.string(), env);
    }
}

struct StationRun {
    double jobEntry = 0, viewer = 0, end = 0;
};

} // namespace

int main(int argc, char** argv) {
    int runs = 20;
    bool keep = false;
    std::string stationProgram = STATION_EXE;
    for (int i = 1; i < argc; ++i) {
        const std::string arg(argv[i]);
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--keep") {
            keep = true;
        } else if (arg == "--station" && i + 1 < argc) {
            stationProgram = fs::absolute(argv[++i]).string();
        } else {
            std::fprintf(stderr, "usage: bench_startup [--runs N] [--keep] [--station PROGRAM]\n");
            return 2;
        }
    }
    if (::access(stationProgram.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_startup: %s is not a program that can be run\n", stationProgram.c_str());
        return 2;
    }

    const char* platformVariable = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    std::string platform, where;
    if (platformVariable && *platformVariable) {
        platform = platformVariable;
        where =
            "QT_QPA_PLATFORM=" + platform + (display && *display ? ", DISPLAY=" + std::string(display) : "");
    } else if (display && *display) {
        platform = "xcb";
        where = "DISPLAY=" + std::string(display) + " (xcb)";
    } else {
        platform = "offscreen";
        where = "no DISPLAY given: offscreen";
    }

    Environment env;
    std::string pattern = (fs::temp_directory_path() / "bench_startup.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("bench_startup: mkdtemp");
        return 1;
    }
    env.folder = pattern;
    const fs::path home = env.folder / "home", runtime = env.folder / "run", tmp = env.folder / "tmp";
    const fs::path root = env.folder / "QUELT Data";
    for (const fs::path& p :
         {home / ".config", home / ".cache", home / ".local/share", home / ".local/state", tmp})
        fs::create_directories(p);
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path probe = env.folder / "probe.txt";
    env.variables = WithVariables({{"HOME", home.string()},
                                   {"XDG_CONFIG_HOME", (home / ".config").string()},
                                   {"XDG_CACHE_HOME", (home / ".cache").string()},
                                   {"XDG_DATA_HOME", (home / ".local/share").string()},
                                   {"XDG_STATE_HOME", (home / ".local/state").string()},
                                   {"XDG_RUNTIME_DIR", runtime.string()},
                                   {"TMPDIR", tmp.string()},
                                   {"QT_QPA_PLATFORM", platform},
                                   {"QUELT_STARTUP_PROBE", probe.string()}});
    WriteDemo(env, root);

    const fs::path output = env.folder / "programs-output.txt";
    const std::vector<std::string> station = {stationProgram, "--data-root", root.string() + "/"};
    const std::vector<std::string> bare = {BARE_WINDOW_EXE};

    const auto runStation = [&]() -> StationRun {
        fs::remove(probe);
        Clock::time_point forked;
        const Outcome o = RunProgram(station, env.variables, output, forked);
        if (!Succeeded(o))
            Fail("QueltStation " + HowItEnded(o) + "; see " + output.string(), env);
        const auto marks = ReadProbe(probe);
        if (!marks.count("job-entry-window") || !marks.count("log-viewer"))
            Fail("QueltStation's probe did not report both windows; see " + probe.string(), env);
        return {SecondsSince(forked, marks.at("job-entry-window")),
                SecondsSince(forked, marks.at("log-viewer")), o.endSeconds};
    };
    const auto runBare = [&]() -> std::pair<double, double> {
        fs::remove(probe);
        Clock::time_point forked;
        const Outcome o = RunProgram(bare, env.variables, output, forked);
        if (!Succeeded(o))
            Fail("the bare window " + HowItEnded(o) + "; see " + output.string(), env);
        const auto marks = ReadProbe(probe);
        if (!marks.count("window"))
            Fail("the bare window's probe reported nothing; see " + probe.string(), env);
        return {SecondsSince(forked, marks.at("window")), o.endSeconds};
    };

    // The first runs fill the caches (and the station writes its missing default files).
    for (int i = 0; i < kWarmUpRuns; ++i) {
        runStation();
        runBare();
    }
    Series stationPaint, stationViewer, stationEnd, barePaint, bareEnd;
    for (int i = 0; i < runs; ++i) {
        // In turns, each first every other time, so that a drift of the machine falls on both.
        const auto one = [&](bool stationTurn) {
            if (stationTurn) {
                const StationRun r = runStation();
                stationPaint.values.push_back(r.jobEntry);
                stationViewer.values.push_back(r.viewer);
                stationEnd.values.push_back(r.end);
            } else {
                const auto [paint, end] = runBare();
                barePaint.values.push_back(paint);
                bareEnd.values.push_back(end);
            }
        };
        one(i % 2 == 0);
        one(i % 2 != 0);
    }

    std::printf("bench_startup: %s; %d runs of each program after %d warm-up runs\n", where.c_str(), runs,
                kWarmUpRuns);
    std::printf("  station: %s\n", stationProgram.c_str());
    std::printf("  %-40s %8s %8s %8s %8s %8s   (seconds from the fork)\n", "", "median", "p25", "p75", "min",
                "max");
    PrintRow("station: job entry window painted", stationPaint);
    PrintRow("bare Qt Widgets window painted", barePaint);
    PrintRow("station: log viewer painted in front", stationViewer);
    PrintRow("station: process ended", stationEnd);
    PrintRow("bare window: process ended", bareEnd);
    const double ratio = stationPaint.Median() / barePaint.Median();
    std::printf("  ratio station / bare (medians of the first paint): %.2f (target at most 1.20)\n", ratio);

    if (keep)
        std::printf("  kept: %s\n", env.folder.c_str());
    else
        fs::remove_all(env.folder);
    return 0;
}
