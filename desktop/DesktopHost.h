#pragma once
// The desktop host: parses the command line and runs the application in a window or headless.
//
// Window: a resizable portrait window (3:4) that fits the screen, vsync, the left mouse button
// as finger 0, Esc as the back key, F12 a screenshot into the data directory, keyboard text into
// the focused edit box, and the measured frame time capped at 1/20 s. Headless (or without a
// display): a fixed frame time of 1/60 s, the Null backend, or SDL's software renderer offscreen
// when a screenshot is asked for.

#include <functional>
#include <string>

namespace bq::desktop {

struct HostOptions {
    bool help = false;
    bool headless = false;
    bool demo = false;         // show the engine's demo scene instead of the application
    int frames = -1;           // frames to run; -1: until the window closes (headless: 60)
    std::string screenshot;    // PNG of the last frame, when set
    std::string dataDir;       // the writable directory
    std::string resourcesDir;  // the asset pack's root
    long seed = 0;             // srand48 at start-up
    int level = 0;             // 1-based level to go straight to; 0: none
    std::string storeMode = "approve";  // the sandbox store's answer: approve, decline or cancel
    std::string autoplay;      // levels for the bot, e.g. "1-10,15"; empty: a person plays
    std::string bot = "expert";  // the bot's player model: expert or casual
    bool samples = false;      // print the bot's counters at every move (for balancing)
    int runs = 1;              // bot runs per level (or campaign runs)
    int jobs = 0;              // bot processes for a headless --autoplay; 0: one per core
    int campaign = 0;          // levels the bot wins from the title on; 0: no campaign
    std::string record;        // file to record the touches of the run into
    std::string replay;        // recording to play back
    int windowWidth = 0, windowHeight = 0;  // 0: fit the screen
    std::string accountUrl;    // a deployed account service ("https://.../api/1/"); empty: the embedded one
    std::string accountCa;     // the authority that service's certificate comes from; empty: the system's
    bool offline = false;      // no account service at all
};

// Fills `options` from the arguments; false with a message in `error` for a bad command line.
bool parseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);
std::string hostUsage();
// Default data directory: $XDG_DATA_HOME/bramblequox, else ~/.local/share/bramblequox.
std::string defaultDataDir();
// Default resources: the source tree's Resources/, else one installed beside the executable.
std::string defaultResourcesDir(const char* argv0);

// What the host runs. `start` builds the first scene once the director, files and renderer are
// ready (the game's AppDelegate); the others follow the window being hidden and shown again.
struct HostApplication {
    std::string windowTitle = "Bramblequox";
    std::function<void(const HostOptions&)> start;
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;
    // Runs before every frame; returning false ends the run.
    std::function<bool()> beforeFrame;
    // True for a run driven frame by frame (a bot, a recording, a replay): it uses the fixed
    // frame time in a window too, and headless without --frames it lasts until it ends itself.
    std::function<bool()> isDriven;
    // Runs once when the run ends, before the engine is reset; returns the exit code.
    std::function<int()> finish;
    // True for a run that must leave the person's data directory alone (a bot, a replay): it
    // gets a throwaway one (options.dataDir names it), removed when the run ends.
    std::function<bool(const HostOptions&)> usesThrowawayData;
    // Runs once the options are read and the engine's resource root is set, before the data
    // directory is touched: a non-empty text (an asset pack the game cannot run on, levels it
    // cannot play) refuses the start, printed, with exit code 2.
    std::function<std::string(const HostOptions&)> refuseStart;
    // True for an application whose player may sign in to the account service: unless told
    // otherwise, the host then runs the service itself (EmbeddedAccount.h).
    bool signsIn = false;
};

// The options of the running host (valid once runHost has parsed them).
const HostOptions& currentHostOptions();

// Runs the demo scene. Returns the process exit code (2 for bad options).
int runHost(int argc, char** argv);
// Runs `application`. Returns the process exit code (2 for bad options, a start the application
// refuses, a data directory that cannot be used or is in use by another instance; 1 when a screenshot could not be written;
// 128 + the signal number when SIGINT or SIGTERM ended the run, after it cleaned up).
int runHost(int argc, char** argv, const HostApplication& application);

} // namespace bq::desktop
