/*
 * Binds SDL_image's two entry points at run time and shares them through one function static, so
 * the first call's outcome, table or failure, serves every later caller.
 */
#include "render/ImageLibrary.h"

#include "bq/SharedLibrary.h"

namespace engine {

bool loadImageLibrary(const char* soname, ImageLibrary& table, std::string& error) {
    return bq::openSharedLibrary(
        soname, {bq::symbol("IMG_Init", table.init), bq::symbol("IMG_Load_RW", table.loadRW)}, error);
}

const ImageLibrary* imageLibrary(std::string& error) {
    // Loading the codec libraries is not thread-safe: done once, before the first decode.
    static const bq::LoadedLibrary<ImageLibrary> image(kImageSoname, [](const char* soname, ImageLibrary& table,
                                                                         std::string& why) {
        if (!loadImageLibrary(soname, table, why)) return false;
        // Must follow the load, which fills in this pointer.
        table.init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    });
    // Copied on each call, since the loader runs only once: later callers get the first attempt's
    // reason too.
    error = image.error;
    return image.get();
}

} // namespace engine
