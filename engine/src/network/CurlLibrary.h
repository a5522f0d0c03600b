#pragma once
// The HTTP library, opened at run time with the first request: it brings its own stack of
// protocol and authentication libraries that a run without requests (the bot, an offline run)
// should not load.

#include <curl/curl.h>

#include <string>

namespace engine {

// The functions the HTTP client calls. `easySetopt` and `easyGetinfo` take their value through
// `...`, as the library's own do: pass exactly the type each option documents (long, a pointer,
// curl_off_t).
struct CurlLibrary {
    decltype(&curl_global_init) globalInit;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_reset) easyReset;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
};

inline constexpr const char* kCurlSoname = "libcurl.so.4";

// Fills `table` from the library `soname`; false, and why in `error`, when it cannot.
bool loadCurlLibrary(const char* soname, CurlLibrary& table, std::string& error);

// The process's HTTP library, loaded and globally initialised by the first caller; null when it
// cannot be (`error` then says why).
const CurlLibrary* curlLibrary(std::string& error);

} // namespace engine
