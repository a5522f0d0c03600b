/*
 * Opens the curl library at run time and fills a table of its functions, so that calls go through
 * pointers and not through linked symbols. curlLibrary() keeps one table for the process and adds
 * the global initialisation that loadCurlLibrary() leaves out.
 */
#include "network/CurlLibrary.h"

#include "bq/SharedLibrary.h"

namespace engine {

bool loadCurlLibrary(const char* soname, CurlLibrary& table, std::string& error) {
    using bq::symbol;
    return bq::openSharedLibrary(soname,
                                 {
                                     symbol("curl_global_init", table.globalInit),
                                     symbol("curl_easy_init", table.easyInit),
                                     symbol("curl_easy_reset", table.easyReset),
                                     symbol("curl_easy_setopt", table.easySetopt),
                                     symbol("curl_easy_perform", table.easyPerform),
                                     symbol("curl_easy_getinfo", table.easyGetinfo),
                                     symbol("curl_easy_strerror", table.easyStrerror),
                                     symbol("curl_slist_append", table.slistAppend),
                                     symbol("curl_slist_free_all", table.slistFreeAll),
                                 },
                                 error);
}

const CurlLibrary* curlLibrary(std::string& error) {
    // A function-local static is constructed once, even when several threads make the first call
    // together.
    static const bq::LoadedLibrary<CurlLibrary> curl(kCurlSoname, [](const char* soname, CurlLibrary& table,
                                                                      std::string& why) {
        if (!loadCurlLibrary(soname, table, why)) return false;
        // Has to follow the load, since globalInit is itself one of the pointers just filled in. A
        // failure here counts as a failed load.
        if (table.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            why = "the HTTP library could not start";
            return false;
        }
        return true;
    });
    error = curl.error;
    return curl.get();
}

} // namespace engine
