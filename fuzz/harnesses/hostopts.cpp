// The host's command line: arguments split at NUL bytes. Every command line is taken or refused
// with a message; nothing throws, and what is taken is within its range.
#include <algorithm>
#include <cctype>
#include <vector>

#include "DesktopHost.h"
#include "FuzzSupport.h"
#include "bot/Autoplay.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::quietEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"bramblequox"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += char(data[i]);
        }
    }
    if (!word.empty()) words.push_back(word);
    std::vector<const char*> argv;
    for (const auto& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);

    bq::desktop::HostOptions options;
    std::string error;
    bool taken = bq::desktop::parseHostOptions(static_cast<int>(words.size()), argv.data(), options, error);
    if (!taken) {
        BQ_FUZZ_CHECK(!error.empty());
        return 0;
    }
    BQ_FUZZ_CHECK(options.runs >= 1);
    BQ_FUZZ_CHECK(options.level >= 0);
    BQ_FUZZ_CHECK(options.windowWidth >= 0 && options.windowHeight >= 0);
    BQ_FUZZ_CHECK(options.frames >= -1);
    // The bot's level list: levels 1 to 100 only, so no number above 100 may be taken, however
    // many digits it has.
    std::vector<int> levels = parseLevelList(options.autoplay);
    bool bigNumber = false;
    for (size_t i = 0; i < options.autoplay.size();) {
        if (!std::isdigit(static_cast<unsigned char>(options.autoplay[i]))) { ++i; continue; }
        size_t end = i;
        while (end < options.autoplay.size() && std::isdigit(static_cast<unsigned char>(options.autoplay[end]))) ++end;
        std::string digits = options.autoplay.substr(i, end - i);
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        if (digits.size() > 3 || (digits.size() == 3 && digits > "100")) bigNumber = true;
        i = end;
    }
    if (bigNumber) BQ_FUZZ_CHECK(levels.empty());
    for (int level : levels) BQ_FUZZ_CHECK(level >= 1 && level <= 100);
    return 0;
}
