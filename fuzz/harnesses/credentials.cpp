// The credential file ("credentials.dat" beside its key): whatever the file holds, reading gives
// a value or nothing, never a crash, and a value stored afterwards reads back. Half of the inputs
// damage a file the store wrote itself (so the damage lands inside real sealed entries).
#include <fstream>
#include <iterator>

#include "FuzzSupport.h"
#include "engine/CredentialStore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::setUpHeadlessEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bq::fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const std::string value = in.string(64);
    std::string dir = bq::fuzz::freshDirectory("credentials");
    engine::FileCredentialBackend store(dir);
    BQ_FUZZ_CHECK(store.set("password", "hunter22"));
    BQ_FUZZ_CHECK(store.set("sesssionid", "0123456789abcdef"));
    const std::string dataPath = store.getDataPath();
    if (mode & 1) {
        // Bytes of the written file replaced from an offset on.
        std::ifstream read(dataPath, std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
        size_t offset = file.empty() ? 0 : size_t(in.intIn(0, 65535)) % file.size();
        std::string patch = in.rest();
        file.replace(offset, std::min(patch.size(), file.size() - offset), patch);
        bq::fuzz::writeFile(dataPath, file);
    } else {
        bq::fuzz::writeFile(dataPath, in.rest());
    }

    engine::FileCredentialBackend reader(dir);
    for (const char* key : {"password", "sesssionid", "", "values", "version"}) {
        auto got = reader.get(key);
        if (got && std::string(key) == "password") BQ_FUZZ_CHECK(*got == "hunter22");
    }
    BQ_FUZZ_CHECK(reader.set("password", value));
    BQ_FUZZ_CHECK(reader.get("password") == value);
    BQ_FUZZ_CHECK(reader.remove("sesssionid"));
    BQ_FUZZ_CHECK(!reader.get("sesssionid").has_value());
    return 0;
}
