#include "AccountCredentials.h"

#include "engine/CredentialStore.h"
#include "engine/Settings.h"

namespace AccountCredentials {

namespace {
const char* const kPasswordKey = "password";
const char* const kSessionKey = "sesssionid";
}  // namespace

void movePlainValues() {
    engine::Settings* settings = engine::Settings::getInstance();
    engine::CredentialStore* store = engine::CredentialStore::getInstance();
    for (const char* key : {kPasswordKey, kSessionKey}) {
        std::string plain = settings->getStringForKey(key, "");
        if (plain.empty()) continue;
        // A value already in the protected store is the newer one; the plain one only goes.
        // When the store cannot take it, the plain value stays until a later try succeeds.
        if (!store->get(key) && !store->set(key, plain)) continue;
        settings->deleteValueForKey(key);
        settings->flush();
    }
}

std::string password() {
    movePlainValues();
    return engine::CredentialStore::getInstance()->getString(kPasswordKey);
}

bool setPassword(const std::string& value) {
    movePlainValues();
    return engine::CredentialStore::getInstance()->set(kPasswordKey, value);
}

std::string sessionId() {
    movePlainValues();
    return engine::CredentialStore::getInstance()->getString(kSessionKey);
}

bool setSessionId(const std::string& value) {
    movePlainValues();
    return engine::CredentialStore::getInstance()->set(kSessionKey, value);
}

}  // namespace AccountCredentials
