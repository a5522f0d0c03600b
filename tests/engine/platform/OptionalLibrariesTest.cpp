// The libraries the engine opens at run time (sound mixer, picture library, HTTP): each loader
// finds its library under the name it asks for, and fails cleanly, saying why, for a name that
// does not exist or a library that is not the one it expects.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "audio/MixerLibrary.h"
#include "bq/SharedLibrary.h"
#include "network/CurlLibrary.h"
#include "render/ImageLibrary.h"

using namespace engine;

namespace {

struct Loader {
    const char* soname;       // the name the engine asks for
    const char* firstSymbol;  // the first function its table looks up
    bool (*load)(const char* soname, std::string& error);
};

template <class Table, bool (*Load)(const char*, Table&, std::string&)>
bool loadInto(const char* soname, std::string& error) {
    Table table{};
    return Load(soname, table, error);
}

const Loader kLoaders[] = {
    {kMixerSoname, "Mix_Init", loadInto<MixerLibrary, loadMixerLibrary>},
    {kImageSoname, "IMG_Init", loadInto<ImageLibrary, loadImageLibrary>},
    {kCurlSoname, "curl_global_init", loadInto<CurlLibrary, loadCurlLibrary>},
};

TEST(OptionalLibraries, EachLoadsUnderItsNameAndRefusesWhatIsNotIt) {
    for (const Loader& loader : kLoaders) {
        SCOPED_TRACE(loader.soname);
        std::string error;
        EXPECT_TRUE(loader.load(loader.soname, error)) << error;

        error.clear();
        EXPECT_FALSE(loader.load("libbramblequox-no-such-library.so.0", error));
        EXPECT_NE(error.find("cannot load libbramblequox-no-such-library.so.0"), std::string::npos) << error;

        // A real library, but not this one: the first function it needs is missing.
        error.clear();
        EXPECT_FALSE(loader.load("libz.so.1", error));
        EXPECT_NE(error.find(std::string("libz.so.1 has no ") + loader.firstSymbol), std::string::npos) << error;
    }
}

// The table holds the library's own functions: one looked up by name answers as the linked one.
TEST(OptionalLibraries, FilledFunctionsAreTheLibrarysOwn) {
    const char* (*version)() = nullptr;
    std::string error;
    ASSERT_TRUE(bq::openSharedLibrary("libz.so.1", {bq::symbol("zlibVersion", version)}, error)) << error;
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), zlibVersion());
}

} // namespace
