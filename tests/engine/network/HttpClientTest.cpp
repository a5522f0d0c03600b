// [Engine][Http] transfers on the worker, completion on the main thread, errors, order, time-outs.
// The peer is a tiny server on 127.0.0.1 started by each test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/HttpClient.h"
#include "support/EngineFixture.h"
#include "support/LocalHttpServer.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

using bq::test::kWaitMilliseconds;
using bq::test::LocalHttpServer;
using bq::test::reply;
using bq::test::refusedLoopbackPort;

// Sends real HTTP requests through the engine's client to a loopback peer and checks what the
// callback receives. makeRequest builds a request whose callback copies the response into a
// Delivery owned by the test and appends the tag to the shared order list; stepUntil then runs
// frames, because completions are handed over only during a frame. Callbacks hold the Delivery by
// reference, so it has to live until its callback has run. The client is a singleton, which is why
// the fixture saves its total time-out and puts it back afterwards.
struct Delivery {
    bool called = false;
    std::thread::id thread;
    bool succeeded = false;
    long code = -1;
    std::string body;
    std::string header;
    std::string error;
    std::string tag;
    HttpRequest* request = nullptr;
};

class EngineHttp : public bq::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The loopback peer must be reached directly, whatever the environment says.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
        client = HttpClient::getInstance();
        savedTotalTimeout = client->getTotalTimeoutSeconds();
    }
    void TearDown() override {
        // The client outlives the test, so without this the 0.3 s limit of the time-out test would
        // carry over into later ones.
        client->setTotalTimeoutSeconds(savedTotalTimeout);
        EngineFixture::TearDown();
    }

    HttpRequest* makeRequest(HttpRequest::Type type, const std::string& url, Delivery& delivery,
                             const std::string& tag = "") {
        // The request comes from create() autoreleased: a test that wants to look at it after
        // later frames must retain it.
        HttpRequest* request = HttpRequest::create();
        request->setRequestType(type);
        request->setUrl(url);
        request->setTag(tag);
        // Everything is copied out during the callback, so the checks afterwards don't depend on
        // the response still existing. Only the request pointer is kept as it is, for comparing
        // identity.
        request->setResponseCallback([&delivery, this](HttpClient* from, HttpResponse* response) {
            EXPECT_EQ(from, client);
            delivery.called = true;
            delivery.thread = std::this_thread::get_id();
            delivery.succeeded = response->isSucceed();
            delivery.code = response->getResponseCode();
            delivery.body = response->getResponseDataString();
            delivery.header.assign(response->getResponseHeader().begin(), response->getResponseHeader().end());
            delivery.error = response->getErrorBuffer();
            delivery.request = response->getHttpRequest();
            delivery.tag = response->getHttpRequest()->getTag();
            order.push_back(delivery.tag);
        });
        return request;
    }

    // Steps frames until `done`, within the wait bound.
    bool stepUntil(const std::function<bool()>& done) {
        // The condition is tested before the deadline, so one that already holds returns true
        // without running a frame. The short sleep between frames gives the worker thread time to
        // progress.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    HttpClient* client = nullptr;
    double savedTotalTimeout = 0;
    // Tags in the order the callbacks ran, across all requests of the test.
    std::vector<std::string> order;
};

TEST_F(EngineHttp, PostCompletesOnTheMainThreadDuringAFrame) {
    LocalHttpServer server({reply(200, "OK", R"({"success":true})", "X-Reply: yes\r\n")});
    Delivery delivery;
    HttpRequest* request = makeRequest(HttpRequest::Type::POST, server.url("/api/1/account/login-password"), delivery, "login");
    // The value holds an already escaped ampersand (%26); the body must arrive byte for byte,
    // neither decoded nor escaped again.
    const std::string form = "username=kim&password=a%26b";
    request->setRequestData(form.data(), form.size());
    request->setHeaders({"X-Game: bramble"});
    request->retain(); // to watch the client give its reference back
    client->send(request);

    // The transfer finishes on its own; the callback waits for the next frame.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
    while (!server.finished() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(server.finished());
    // The server being finished doesn't mean the worker has processed the reply. The pause gives
    // it time, so a callback fired outside a frame would show up in the next check.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(delivery.called) << "completion must wait for a frame";

    ASSERT_TRUE(stepUntil([&] { return delivery.called; }));
    EXPECT_EQ(delivery.thread, std::this_thread::get_id());
    EXPECT_TRUE(delivery.succeeded) << delivery.error;
    EXPECT_EQ(delivery.code, 200);
    EXPECT_EQ(delivery.body, R"({"success":true})");
    EXPECT_NE(delivery.header.find("X-Reply: yes"), std::string::npos);
    EXPECT_EQ(delivery.error, "");
    EXPECT_EQ(delivery.request, request);
    EXPECT_EQ(delivery.tag, "login");

    step(); // drains the autorelease pool of create()
    // The reference from create() has gone with the pool, so the 1 left is the test's own
    // retain(); a higher count would mean the client still holds the request.
    EXPECT_EQ(request->getReferenceCount(), 1u) << "the client let go of the request";
    request->release();

    ASSERT_EQ(server.requests().size(), 1u);
    const std::string seen = server.requests()[0];
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(seen.rfind("POST /api/1/account/login-password HTTP/1.1\r\n", 0), 0u) << seen;
    EXPECT_NE(seen.find("X-Game: bramble\r\n"), std::string::npos);
    EXPECT_NE(seen.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    // The body is the tail of the raw request, so the last form.size() bytes must equal the form.
    EXPECT_EQ(seen.substr(seen.size() - form.size()), form);
}

TEST_F(EngineHttp, ErrorStatusIsNotASuccessButKeepsTheBody) {
    LocalHttpServer server({reply(404, "Not Found", "no such level")});
    Delivery delivery;
    client->send(makeRequest(HttpRequest::Type::GET, server.url("/levels/99"), delivery));
    ASSERT_TRUE(stepUntil([&] { return delivery.called; }));
    EXPECT_FALSE(delivery.succeeded);
    EXPECT_EQ(delivery.code, 404);
    EXPECT_EQ(delivery.body, "no such level");
    EXPECT_NE(delivery.error.find("404"), std::string::npos) << delivery.error;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].rfind("GET /levels/99 HTTP/1.1\r\n", 0), 0u);
}

TEST_F(EngineHttp, RefusedConnectionReportsAnError) {
    Delivery delivery;
    HttpRequest* request = makeRequest(HttpRequest::Type::POST,
                                       "http://127.0.0.1:" + std::to_string(refusedLoopbackPort()) + "/", delivery);
    client->send(request);
    ASSERT_TRUE(stepUntil([&] { return delivery.called; }));
    EXPECT_FALSE(delivery.succeeded);
    // Without any HTTP reply the code is 0. Delivery starts at -1, so 0 also shows that the
    // callback wrote it.
    EXPECT_EQ(delivery.code, 0);
    EXPECT_EQ(delivery.body, "");
    EXPECT_FALSE(delivery.error.empty());
}

TEST_F(EngineHttp, RequestsCompleteInTheOrderSent) {
    // One reply per request, each with its own body, so a mixed-up pairing shows in the bodies as
    // well as in the tags.
    LocalHttpServer server({reply(200, "OK", "one"), reply(200, "OK", "two"), reply(200, "OK", "three")});
    Delivery first, second, third;
    client->send(makeRequest(HttpRequest::Type::GET, server.url("/a"), first, "a"));
    client->send(makeRequest(HttpRequest::Type::POST, server.url("/b"), second, "b")); // empty body, still posted
    HttpRequest* withBody = makeRequest(HttpRequest::Type::POST, server.url("/c"), third, "c");
    withBody->setRequestData("x=1", 3);
    client->send(withBody);
    // Changing the data after send() must not reach the wire; the last check finds "x=1" at the
    // end of the third request.
    withBody->setRequestData("changed later", 13); // the client sends what it was given

    // Waiting for the last one is enough: had it overtaken another, the order comparison would
    // fail.
    ASSERT_TRUE(stepUntil([&] { return third.called; }));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(first.body, "one");
    EXPECT_EQ(second.body, "two");
    EXPECT_EQ(third.body, "three");

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].rfind("GET /a ", 0), 0u);
    EXPECT_EQ(seen[1].rfind("POST /b ", 0), 0u);
    // A POST without data must still announce its length, here as zero.
    EXPECT_NE(seen[1].find("Content-Length: 0\r\n"), std::string::npos) << seen[1];
    EXPECT_EQ(seen[2].substr(seen[2].size() - 3), "x=1");
}

TEST_F(EngineHttp, TotalTimeoutEndsAStalledTransfer) {
    LocalHttpServer server({""});
    // Short enough to end the transfer well before stepUntil gives up; otherwise the wait below
    // fails.
    client->setTotalTimeoutSeconds(0.3);
    Delivery delivery;
    client->send(makeRequest(HttpRequest::Type::GET, server.url("/slow"), delivery));
    ASSERT_TRUE(stepUntil([&] { return delivery.called; }));
    EXPECT_FALSE(delivery.succeeded);
    EXPECT_EQ(delivery.code, 0);
    EXPECT_FALSE(delivery.error.empty());
}

} // namespace
