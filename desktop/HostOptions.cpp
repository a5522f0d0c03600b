/*
 * Turns the command line into HostOptions and works out the default data and resource directories.
 * parseHostOptions walks the arguments once, checking each value as it is read, and then tests the
 * combinations, so the order in which options are given does not matter there. Every failure ends
 * the parse with false and one message for the user. Number checks rest on parseInteger and
 * directory checks on isDirectory, which both report failure without throwing. The two default
 * functions only compute paths and create nothing.
 */
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "DesktopHost.h"

namespace bq::desktop {

namespace {

// The whole text must be a number: "12x" stops strtol at the x and is refused, and a number too
// large for long sets errno, which is why it is cleared first. Empty text needs its own test, as
// strtol would give 0 with nothing left over. value changes only on success.
bool parseInteger(const std::string& text, long minimum, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < minimum) return false;
    value = parsed;
    return true;
}

// Paths are checked with error codes: a symlink loop or an over-long name is a message.
bool isDirectory(const std::string& path, const char* what, std::string& error) {
    std::error_code ec;
    // status follows symbolic links, so a link to a directory is accepted.
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) return true;
    // A path that is not there can also set ec; it is sent to the plainer wording below. Both
    // messages show at most 200 characters of the path, so a 250-character one is cut and ends in
    // dots.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        error = std::string(what) + " '" + path.substr(0, 200) + (path.size() > 200 ? "..." : "") + "' cannot be used: " + ec.message();
    } else {
        error = std::string(what) + " '" + path.substr(0, 200) + (path.size() > 200 ? "..." : "") + "' does not exist";
    }
    return false;
}

} // namespace

// Written by hand, apart from the parser: an option, limit or default changed elsewhere has to be
// changed in this text too.
std::string hostUsage() {
    return "Usage: bramblequox [options]\n"
           "  --help              show this text\n"
           "  --headless          run without a window (fixed 1/60 s frames)\n"
           "  --demo              show the engine's demo scene instead of the game\n"
           "  --frames N          stop after N frames (headless default: 60)\n"
           "  --screenshot FILE   write the last frame as a PNG\n"
           "  --data-dir DIR      writable directory (default: $XDG_DATA_HOME/bramblequox\n"
           "                      or ~/.local/share/bramblequox)\n"
           "  --resources DIR     the asset pack (default: the source tree's or the installed Resources/)\n"
           "  --seed N            seed of the random generator (default 0)\n"
           "  --level N           go straight to level N (1-based)\n"
           "  --store MODE        sandbox store answers: approve (default), decline or cancel\n"
           "  --size WxH          window size in pixels (default: fit the screen)\n"
           "  --autoplay LEVELS   a bot plays these levels (e.g. 1-10,15) and prints a line per run\n"
           "  --runs N            bot runs per level (default 1; run k uses seed + k)\n"
           "  --bot MODEL         the bot's player: expert (default; longest chains, PLAY ON)\n"
           "                      or casual (random chains, pauses to think, no PLAY ON)\n"
           "  --samples           print the level's counters as each bot move starts\n"
           "  --jobs N            bot processes for a headless --autoplay (default: one per core)\n"
           "  --campaign N        a bot plays from the title through the map until N levels are won\n"
           "  --record FILE       record the touches of the run (with --level or --autoplay)\n"
           "  --replay FILE       play a recording back (its level and seed)\n"
           "  --account-url URL   use the account service at URL (https://.../api/1/) instead of\n"
           "                      running one inside the game\n"
           "  --account-ca FILE   the certificate authority that service's certificate comes from\n"
           "  --offline           no account service at all\n"
           "Keys: Esc back, F12 screenshot into the data directory.\n";
}

// A repeated option takes its last value. --help does not end the parse, so a bad option after it
// still fails. On false, options may already hold earlier values and even the refused one, so it
// must not be used. error should come in empty, because the range checks below read it to see
// whether a message was already written.
bool parseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        bool inlineValue = false;
        // Splits at the first equals sign, so --seed=5 gives "--seed" and "5", and --record=a=b
        // keeps "a=b" as the file name. Arguments without the two dashes are left whole.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        // A value behind an equals sign wins; otherwise the next argument is used up by moving i
        // on, whatever it looks like, which is how --seed -5 works. An empty value is refused in
        // both forms.
        auto takeValue = [&](std::string& out) {
            if (inlineValue) {
                out = value;
            } else if (i + 1 < argc) {
                out = argv[++i];
            } else {
                error = "option " + arg + " needs a value";
                return false;
            }
            if (out.empty()) {
                error = "option " + arg + " needs a value";
                return false;
            }
            return true;
        };
        // LONG_MIN as the minimum means no lower bound, and the message then leaves the bound out.
        auto takeInteger = [&](long minimum, long& out) {
            std::string text;
            if (!takeValue(text)) return false;
            if (!parseInteger(text, minimum, out)) {
                error = "option " + arg + " wants a whole number" + (minimum > LONG_MIN ? " of at least " + std::to_string(minimum) : "") +
                        ", not '" + text + "'";
                return false;
            }
            return true;
        };
        long number = 0;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--frames") {
            if (!takeInteger(0, number)) return false;
            // A count beyond int is cut to the largest int, unlike the other numbers, which are
            // refused: so many frames amount to no limit in practice.
            if (number > INT_MAX) number = INT_MAX;
            options.frames = int(number);
        } else if (arg == "--screenshot") {
            if (!takeValue(options.screenshot)) return false;
        } else if (arg == "--data-dir") {
            if (!takeValue(options.dataDir)) return false;
        } else if (arg == "--resources") {
            if (!takeValue(options.resourcesDir)) return false;
            if (!isDirectory(options.resourcesDir, "resources directory", error)) return false;
        } else if (arg == "--seed") {
            // Any long is a valid seed, negative ones included.
            if (!takeInteger(LONG_MIN, number)) return false;
            options.seed = number;
        } else if (arg == "--level") {
            if (!takeInteger(1, number) || number > INT_MAX) {
                // Two failures meet here. Text that is no number, or one below 1, already has its
                // message from takeInteger; only a number above the limit still needs one. The
                // same pattern serves --campaign, --runs and --jobs: --runs 0 gets the first kind,
                // --runs 200000 the second.
                if (error.empty()) error = "option --level is out of range";
                return false;
            }
            options.level = int(number);
        } else if (arg == "--store") {
            std::string mode;
            // Read into a local first, so options.storeMode only ever receives one of the three
            // known words.
            if (!takeValue(mode)) return false;
            if (mode != "approve" && mode != "decline" && mode != "cancel") {
                error = "option --store wants approve, decline or cancel, not '" + mode + "'";
                return false;
            }
            options.storeMode = mode;
        } else if (arg == "--autoplay") {
            if (!takeValue(options.autoplay)) return false;
        } else if (arg == "--campaign") {
            if (!takeInteger(1, number) || number > 100) {
                if (error.empty()) error = "option --campaign wants 1 to 100 levels";
                return false;
            }
            options.campaign = int(number);
        } else if (arg == "--runs") {
            if (!takeInteger(1, number) || number > 100000) {
                if (error.empty()) error = "option --runs is out of range";
                return false;
            }
            options.runs = int(number);
        } else if (arg == "--bot") {
            if (!takeValue(options.bot)) return false;
            if (options.bot != "expert" && options.bot != "casual") {
                error = "option --bot wants expert or casual, not '" + options.bot + "'";
                return false;
            }
        } else if (arg == "--samples") {
            options.samples = true;
        } else if (arg == "--jobs") {
            if (!takeInteger(1, number) || number > 1024) {
                if (error.empty()) error = "option --jobs is out of range";
                return false;
            }
            options.jobs = int(number);
        } else if (arg == "--record") {
            if (!takeValue(options.record)) return false;
        } else if (arg == "--replay") {
            if (!takeValue(options.replay)) return false;
        } else if (arg == "--account-url") {
            if (!takeValue(options.accountUrl)) return false;
            // The client verifies every peer; a plain-text address would carry passwords in the clear.
            if (options.accountUrl.rfind("https://", 0) != 0) {
                error = "option --account-url wants an https:// address, not '" + options.accountUrl + "'";
                return false;
            }
            // Gives the address the closing slash of the form shown in the usage text: one ending
            // in /api/1 becomes /api/1/. back() is valid because takeValue refuses empty values.
            if (options.accountUrl.back() != '/') options.accountUrl += '/';
        } else if (arg == "--account-ca") {
            if (!takeValue(options.accountCa)) return false;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(options.accountCa, ec)) {
                error = "certificate authority file '" + options.accountCa + "' " + (ec ? "cannot be used: " + ec.message() : "does not exist");
                return false;
            }
        } else if (arg == "--offline") {
            options.offline = true;
        } else if (arg == "--size") {
            std::string size;
            if (!takeValue(size)) return false;
            size_t x = size.find('x');
            long w = 0, h = 0;
            // "800x600" splits into 800 and 600. In "800x600x2" the second part is "600x2", which
            // parseInteger refuses for its tail.
            if (x == std::string::npos || !parseInteger(size.substr(0, x), 64, w) || !parseInteger(size.substr(x + 1), 64, h)) {
                error = "option --size wants WIDTHxHEIGHT of at least 64x64, not '" + size + "'";
                return false;
            }
            // Sizes above 16384 are cut, not refused: 20000x600 becomes 16384x600. The cut also
            // keeps the conversion to int in range.
            options.windowWidth = int(std::min(w, 16384L));
            options.windowHeight = int(std::min(h, 16384L));
        } else {
            // Quotes argv[i] and not arg, which may have lost its equals sign and value above.
            error = "unknown option '" + std::string(argv[i]) + "'";
            return false;
        }
    }
    // These tests need all options, so they wait until the loop is over; --account-ca may thus
    // stand before its --account-url.
    if (!options.replay.empty() && (!options.autoplay.empty() || !options.record.empty())) {
        error = "--replay cannot be combined with --autoplay or --record";
        return false;
    }
    if (options.campaign > 0 &&
        (!options.autoplay.empty() || !options.replay.empty() || !options.record.empty() || options.level > 0)) {
        error = "--campaign starts at the title: it cannot be combined with --autoplay, --replay, --record or --level";
        return false;
    }
    if (options.offline && !options.accountUrl.empty()) {
        error = "--offline cannot be combined with --account-url";
        return false;
    }
    if (!options.accountCa.empty() && options.accountUrl.empty()) {
        error = "--account-ca belongs to --account-url";
        return false;
    }
    return true;
}

// A variable that is set but empty counts as unset. With neither variable the result is relative,
// so it depends on the working directory.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/bramblequox";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/bramblequox";
    return "bramblequox-data";
}

std::string defaultResourcesDir(const char* argv0) {
    namespace fs = std::filesystem;
#ifdef BQ_SOURCE_RESOURCES
    // In a build that defines this path, an existing source tree wins over anything beside the
    // program.
    if (fs::is_directory(BQ_SOURCE_RESOURCES)) return BQ_SOURCE_RESOURCES;
#endif
    std::error_code ec;
    // The link in /proc gives the real program file even when it was started through a symbolic
    // link or found on PATH. argv0 is used only when that fails.
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    fs::path dir = exe.parent_path();
    // For a program in /usr/bin this tries /usr/bin/Resources and then
    // /usr/share/bramblequox/Resources; weakly_canonical takes the ".." out of the result.
    for (const fs::path& candidate : {dir / "Resources", dir / ".." / "share" / "bramblequox" / "Resources"}) {
        if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
    }
    // Nothing was found: the path beside the program is returned although it does not exist, so
    // the caller still has a place to name.
    return (dir / "Resources").string();
}

} // namespace bq::desktop
