// Start-up of the real program, from the process's start to the first menu frame drawn,
// on a first run (a fresh home: the loading screen, then the welcome screen). The loading
// screen holds fixed waits by design: a 250 ms pause before the logo, six 200 ms pauses
// of the loader, the 0.2 s hold after it and two 0.44 s fades (in, and out to the menu),
// 2.53 s in all. The program's trace marks each of them as it elapses; the benchmark's
// time is what is left (the goal: 1.0 s at most), and the waits are counters beside it.
//
// The game runs on the X display of the environment, with software OpenGL and no sound
// card, as the end-to-end tests do:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/startup_bench
// Under SDL's offscreen driver the game does not get past its loading screen, so the
// benchmark needs an X display.
// Every run is killed by its process id once its first menu frame is traced, or after
// 60 s, so none is left behind.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
typedef std::chrono::steady_clock Clock;

// The trace lines that mark the moments, in the order they come.
const char* const kIntroInit = "FUNC:   gsIntro.Init()";
const char* const kStartPause = "gsIntro: start pause ";
const char* const kFadingIn = "gsIntro: fading in";
const char* const kLoaderStarted = "gsIntro: loader started";
const char* const kLoaderPauses = "gsIntro: loader pauses ";
const char* const kLoaderDone = "gsIntro: loader done";
const char* const kSwitching = "gsIntro: switching to the menu";
// The fade out has covered the screen and the switch has begun: what follows (creating
// the device objects the loader asked for, cutting the skin, the menu's Init) is work.
const char* const kIntroClose = "FUNC:   gsIntro.Close()";
const char* const kFirstFrame = "gsMenu: first frame drawn";

// One run of the game in its own scratch home; the destructor ends it and removes the home.
class CGameRun {
public:
    CGameRun() {
        home_ = fs::temp_directory_path() /
                ("tiltora_startup_bench_" + std::to_string(std::random_device{}()));
        fs::create_directories(home_ / "data");
        fs::create_directories(home_ / "config");
        fs::create_directories(home_ / "run");
        fs::permissions(home_ / "run", fs::perms::owner_all);
        trace_ = (home_ / "trace.txt").string();
    }
    ~CGameRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }
    CGameRun(const CGameRun&) = delete;
    CGameRun& operator=(const CGameRun&) = delete;

    // Starts the game windowed in its folder; the clock starts just before.
    bool Start() {
        std::vector<std::string> variables;
        for (char** v = environ; *v; ++v) {
            const std::string entry = *v;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "HOME" && name.rfind("XDG_", 0) != 0 && name.rfind("TILTORA_", 0) != 0 &&
                name != "SDL_AUDIODRIVER")
                variables.push_back(entry);
        }
        variables.push_back("HOME=" + home_.string());
        variables.push_back("XDG_DATA_HOME=" + (home_ / "data").string());
        variables.push_back("XDG_CONFIG_HOME=" + (home_ / "config").string());
        variables.push_back("XDG_RUNTIME_DIR=" + (home_ / "run").string());
        variables.push_back("SDL_AUDIODRIVER=dummy");
        variables.push_back("TILTORA_TRACE=" + trace_);
        // A sync the menus might start goes to this machine, where nothing listens.
        variables.push_back("TILTORA_SYNC_URL=http://127.0.0.1:9/_trial/tiltora.php");
        variables.push_back("LIBGL_ALWAYS_SOFTWARE=1");
        std::vector<char*> envp;
        for (std::string& v : variables)
            envp.push_back(&v[0]);
        envp.push_back(nullptr);
        std::string program = TILTORA_GAME_EXE;
        std::string windowed = "/w";
        char* argv[] = {&program[0], &windowed[0], nullptr};

        const fs::path before = fs::current_path();
        fs::current_path(TILTORA_GAME_DIR);
        start_ = Clock::now();
        const int failed = posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data());
        fs::current_path(before);
        if (failed)
            pid_ = -1;
        return pid_ > 0;
    }

    // Polls the trace until the first menu frame is in it (or the game ends, or 60 s
    // pass), noting when each marking line first appeared. True when the frame came.
    bool WaitForFirstFrame() {
        const char* const marks[] = {kIntroInit,     kStartPause,   kFadingIn,
                                     kLoaderStarted, kLoaderPauses, kLoaderDone,
                                     kSwitching,     kIntroClose,   kFirstFrame};
        while (Clock::now() - start_ < std::chrono::seconds(60)) {
            std::ifstream file(trace_);
            std::string line;
            const double now = Seconds(Clock::now());
            while (std::getline(file, line)) {
                for (const char* mark : marks) {
                    if (line.rfind(mark, 0) == 0 && !seen_.count(mark)) {
                        seen_[mark] = now;
                        lines_[mark] = line;
                    }
                }
            }
            if (seen_.count(kFirstFrame))
                return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }

    bool Has(const char* mark) const { return seen_.count(mark) != 0; }
    // Seconds from the process's start to the mark.
    double At(const char* mark) const { return seen_.at(mark); }
    // The milliseconds a line of the form "<mark>N ms" gives.
    double Milliseconds(const char* mark) const {
        return std::atof(lines_.at(mark).c_str() + std::strlen(mark)) / 1000.0;
    }

private:
    double Seconds(Clock::time_point t) const {
        return std::chrono::duration<double>(t - start_).count();
    }

    fs::path home_;
    std::string trace_;
    pid_t pid_ = -1;
    Clock::time_point start_;
    std::map<const char*, double> seen_;
    std::map<const char*, std::string> lines_;
};

void StartupToFirstMenuFrame(benchmark::State& state) {
    double total = 0, fixed = 0, startPause = 0, fadeIn = 0, loaderPauses = 0, hold = 0,
           fadeOut = 0, toLoadingScreen = 0;
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    for (auto _ : state) {
        CGameRun run;
        if (!run.Start()) {
            state.SkipWithError("the game could not be started");
            return;
        }
        if (!run.WaitForFirstFrame()) {
            state.SkipWithError("no menu frame within 60 s (see the game's trace)");
            return;
        }
        for (const char* mark : {kIntroInit, kStartPause, kFadingIn, kLoaderStarted, kLoaderPauses,
                                 kLoaderDone, kSwitching, kIntroClose}) {
            if (!run.Has(mark)) {
                state.SkipWithError((std::string("no trace line ") + mark).c_str());
                return;
            }
        }
        const double runTotal = run.At(kFirstFrame);
        const double runFadeIn = run.At(kLoaderStarted) - run.At(kFadingIn);
        const double runHold = run.At(kSwitching) - run.At(kLoaderDone);
        const double runFadeOut = run.At(kIntroClose) - run.At(kSwitching);
        const double runFixed = run.Milliseconds(kStartPause) + runFadeIn +
                                run.Milliseconds(kLoaderPauses) + runHold + runFadeOut;
        state.SetIterationTime(runTotal - runFixed);
        total += runTotal;
        fixed += runFixed;
        startPause += run.Milliseconds(kStartPause);
        fadeIn += runFadeIn;
        loaderPauses += run.Milliseconds(kLoaderPauses);
        hold += runHold;
        fadeOut += runFadeOut;
        toLoadingScreen += run.At(kIntroInit);
    }
    const double runs = static_cast<double>(state.iterations());
    // Averages in milliseconds.
    auto ms = [runs](double seconds) { return benchmark::Counter(seconds * 1000.0 / runs); };
    state.counters["total_ms"] = ms(total);
    state.counters["fixed_waits_ms"] = ms(fixed);
    state.counters["start_pause_ms"] = ms(startPause);
    state.counters["fade_in_ms"] = ms(fadeIn);
    state.counters["loader_pauses_ms"] = ms(loaderPauses);
    state.counters["hold_ms"] = ms(hold);
    state.counters["fade_out_ms"] = ms(fadeOut);
    state.counters["to_loading_screen_ms"] = ms(toLoadingScreen);
}
BENCHMARK(StartupToFirstMenuFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
