#pragma once
// The account client against a canned HTTP peer on the loopback: a fresh VemloxSdk per test,
// both base URLs pointing at the peer ("/live/api/1/" and "/dev/api/1/"), frames stepped until
// the replies have been delivered. SdkFixtureOn<F> adds this to another fixture.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/HttpClient.h"
#include "sdk/AccountEndpoint.h"
#include "sdk/VemloxSdk.h"
#include "sdk/WWW.h"
#include "support/EngineFixture.h"
#include "support/LocalHttpServer.h"

namespace bq::test {

// One form field as the server reads it back.
using FormField = std::pair<std::string, std::string>;

// The request line's path and the decoded fields of a recorded request.
struct SeenRequest {
    std::string path;
    std::string body;
    std::vector<FormField> fields;
};

inline int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes one form-urlencoded component the way a server does.
inline std::string formDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

inline std::vector<FormField> parseForm(const std::string& body) {
    std::vector<FormField> fields;
    size_t at = 0;
    while (at < body.size()) {
        size_t end = body.find('&', at);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(at, end - at);
        size_t equals = pair.find('=');
        fields.emplace_back(formDecode(pair.substr(0, equals)),
                            equals == std::string::npos ? "" : formDecode(pair.substr(equals + 1)));
        at = end + 1;
    }
    return fields;
}

inline SeenRequest seen(const std::string& raw) {
    SeenRequest request;
    size_t space = raw.find(' ');
    size_t second = raw.find(' ', space + 1);
    if (space != std::string::npos && second != std::string::npos) request.path = raw.substr(space + 1, second - space - 1);
    size_t headerEnd = raw.find("\r\n\r\n");
    if (headerEnd != std::string::npos) request.body = raw.substr(headerEnd + 4);
    request.fields = parseForm(request.body);
    return request;
}

inline std::string jsonReply(const std::string& body) { return reply(200, "OK", body, "Content-Type: application/json\r\n"); }

template <class Base>
class SdkFixtureOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            ::unsetenv(name);
        }
        savedEndpoint = VemloxSDK::accountEndpoint();
        http = engine::HttpClient::getInstance();
        savedTimeout = http->getTotalTimeoutSeconds();
        http->setTotalTimeoutSeconds(2);
        VemloxSDK::VemloxSdk::resetForTests();
        sdk = VemloxSDK::VemloxSdk::GetInstance();
    }
    void TearDown() override {
        // Replies still on their way would be dropped with the director's queue.
        EXPECT_TRUE(stepUntil([] { return VemloxSDK::WWW::getRequestsInFlight() == 0; }));
        VemloxSDK::VemloxSdk::resetForTests();
        VemloxSDK::setAccountEndpoint(savedEndpoint);
        http->setTotalTimeoutSeconds(savedTimeout);
        Base::TearDown();
    }

    // Points both base URLs at `server`.
    void useServer(const LocalHttpServer& server) {
        VemloxSDK::AccountEndpoint endpoint = savedEndpoint;
        endpoint.liveBaseUrl = server.url("/live/api/1/");
        endpoint.devBaseUrl = server.url("/dev/api/1/");
        endpoint.offline = false;
        endpoint.caFile.clear();
        VemloxSDK::setAccountEndpoint(endpoint);
    }

    // Steps frames until `done`, within the wait bound.
    bool stepUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            this->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // An address on the loopback where nothing listens (a port that was just free).
    static std::string refusedUrl() { return "http://127.0.0.1:" + std::to_string(refusedLoopbackPort()) + "/api/1/"; }

    std::vector<SeenRequest> requestsOf(const LocalHttpServer& server) const {
        std::vector<SeenRequest> out;
        for (const std::string& raw : server.requests()) out.push_back(seen(raw));
        return out;
    }

    static std::vector<std::string> names(const SeenRequest& request) {
        std::vector<std::string> out;
        for (const auto& field : request.fields) out.push_back(field.first);
        return out;
    }

    VemloxSDK::AccountEndpoint savedEndpoint;
    engine::HttpClient* http = nullptr;
    double savedTimeout = 0;
    VemloxSDK::VemloxSdk* sdk = nullptr;
};

using SdkFixture = SdkFixtureOn<EngineFixture>;

} // namespace bq::test
