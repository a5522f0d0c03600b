#pragma once
// Opening an optional shared library at run time instead of linking it.
//
// The libraries behind sound, unusual picture formats, HTTP and PostgreSQL bring dozens of their
// own dependencies; a run that never plays a sound or sends a request (a headless bot, an offline
// run, a service on SQLite) should not pay for loading them. Each user keeps a table of the
// functions it calls and fills it here the first time it needs one:
//
//     struct Zip { decltype(&deflate) deflate; };
//     Zip zip;
//     std::string error;
//     bool ok = bq::openSharedLibrary("libz.so.1", {bq::symbol("deflate", zip.deflate)}, error);
//
// A library that opens stays loaded for the rest of the process, so the table never dangles.

#include <initializer_list>
#include <string>

namespace bq {

// One entry of a function table: the exported name and the pointer to fill.
struct SharedSymbol {
    const char* name;
    void* slot;                         // a pointer to the table's function pointer
    void (*assign)(void* slot, void* address);
};

template <class Function>
SharedSymbol symbol(const char* name, Function*& slot) {
    return {name, &slot, [](void* target, void* address) {
                *static_cast<Function**>(target) = reinterpret_cast<Function*>(address);
            }};
}

// Opens `soname` and fills every symbol. On failure the library is closed again, no slot is
// trusted, and `error` says which library or which function was missing.
bool openSharedLibrary(const char* soname, std::initializer_list<SharedSymbol> symbols, std::string& error);

// A process's one table of a library, loaded by its first user (thread-safe as a function-local
// static): `static const LoadedLibrary<Zip> zip("libz.so.1", loadZip);`. A library that cannot be
// loaded is not tried again; `error` keeps why.
template <class Table>
struct LoadedLibrary {
    LoadedLibrary(const char* soname, bool (*load)(const char* soname, Table& table, std::string& error))
        : loaded(load(soname, table, error)) {}
    const Table* get() const { return loaded ? &table : nullptr; }

    Table table{};
    std::string error;
    bool loaded;
};

} // namespace bq
