// [Service][Start] the service listens at once and makes the rest in the background: a request
// made meanwhile waits in the backlog and is answered once it serves, or refused when the start
// fails; a stop while it starts neither hangs nor serves.
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include "ServiceClient.h"

namespace bq::account::test {

namespace {

using namespace std::chrono_literals;

// Connections waiting to be accepted on the socket listening on `port`: the receive-queue column
// of its LISTEN line in /proc/net/tcp (or tcp6).
int queuedConnections(int port) {
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            const size_t colon = local.rfind(':');
            if (state != "0A" || colon == std::string::npos) continue;
            if (std::stoi(local.substr(colon + 1), nullptr, 16) != port) continue;
            return std::stoi(queues.substr(queues.find(':') + 1), nullptr, 16);
        }
    }
    return 0;
}

bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A start held inside its first step until opened, then going on or failing there.
struct HeldStart {
    std::promise<void> reachedPromise;
    std::future<void> reached = reachedPromise.get_future();
    std::promise<void> openPromise;
    std::shared_future<void> opened = openPromise.get_future().share();
    bool fails = false;

    void open() { openPromise.set_value(); }
    std::function<bool(std::string&)> step() {
        return [this](std::string& error) {
            reachedPromise.set_value();
            opened.wait();
            if (fails) error = "the database is on a disk that went away";
            return !fails;
        };
    }
};

class BackgroundStart : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.ok()) << scratch.error(); }

    // A second server on the scratch service's directory and database.
    std::unique_ptr<AccountServer> startOnScratch(std::function<bool(std::string&)> prepare) {
        AccountServer::Options options;
        options.dir = scratch.dir();
        options.database = scratch.database();
        options.settings = testing::quickSettings();
        options.prepare = std::move(prepare);
        options.failed = [this](const std::string& error) { failures.push_back(error); };
        std::string error;
        auto server = AccountServer::startInBackground(options, error);
        EXPECT_TRUE(server) << error;
        return server;
    }
    static Answer registerOn(const AccountServer& server, const std::string& name) {
        ServiceClient client(server.baseUrl(), server.caFile());
        return client.post("account/register", {{"username", name}, {"password", "secret"}, {"game_id", kGame}, {"gender", "other"}});
    }

    testing::TestAccountServer scratch;
    std::vector<std::string> failures; // written on the start's thread, read once it has ended
};

TEST_F(BackgroundStart, ARequestMadeWhileStartingWaitsAndIsAnsweredOrRefusedAsTheStartEnds) {
    struct Case {
        const char* what;
        bool fails;
    };
    for (const Case& c : {Case{"the start goes on", false}, Case{"the start fails", true}}) {
        SCOPED_TRACE(c.what);
        failures.clear();
        HeldStart held;
        held.fails = c.fails;
        auto server = startOnScratch(held.step());
        ASSERT_TRUE(server);
        held.reached.wait();
        EXPECT_EQ(server->state(), AccountServer::State::STARTING);
        EXPECT_EQ(server->baseUrl(), "https://127.0.0.1:" + std::to_string(server->port()) + "/api/1/");

        auto early = std::async(std::launch::async, [&] { return registerOn(*server, std::string("early") + (c.fails ? "f" : "s")); });
        ASSERT_TRUE(waitFor([&] { return queuedConnections(server->port()) > 0; })) << "the connection waits in the backlog";
        EXPECT_EQ(early.wait_for(50ms), std::future_status::timeout) << "nothing answers before the service serves";
        held.open();
        Answer answer = early.get();
        std::string error;
        if (!c.fails) {
            EXPECT_TRUE(answer.succeeded()) << answer.body << answer.transportError;
            EXPECT_TRUE(server->waitUntilStarted(error)) << error;
            EXPECT_EQ(server->state(), AccountServer::State::SERVING);
            EXPECT_TRUE(failures.empty());
        } else {
            EXPECT_FALSE(answer.transportError.empty()) << "refused, not answered: " << answer.body;
            EXPECT_FALSE(server->waitUntilStarted(error));
            EXPECT_EQ(error, "the database is on a disk that went away");
            EXPECT_EQ(server->state(), AccountServer::State::FAILED);
            EXPECT_EQ(failures, std::vector<std::string>{error}) << "told once, with the reason";
            Answer later = registerOn(*server, "later");
            EXPECT_NE(later.transportError.find("onnect"), std::string::npos) << "the port is closed: " << later.transportError;
        }
        server.reset(); // stops whatever state it is in
    }
}

TEST_F(BackgroundStart, AStopWhileStartingWaitsForTheStepInHandAndServesNothing) {
    HeldStart held;
    auto server = startOnScratch(held.step());
    ASSERT_TRUE(server);
    held.reached.wait();
    auto early = std::async(std::launch::async, [&] { return registerOn(*server, "early"); });
    ASSERT_TRUE(waitFor([&] { return queuedConnections(server->port()) > 0; }));

    std::thread stopper([&] { server->stop(); });
    ASSERT_TRUE(waitFor([&] { return server->state() == AccountServer::State::STOPPING; }));
    held.open();
    stopper.join();
    EXPECT_EQ(server->state(), AccountServer::State::STOPPED);
    std::string error;
    EXPECT_FALSE(server->waitUntilStarted(error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(failures.empty()) << "a stop is no failure";
    Answer answer = early.get();
    EXPECT_FALSE(answer.transportError.empty()) << "the waiting connection is refused: " << answer.body;
    server->stop(); // again: nothing left to do
}

TEST_F(BackgroundStart, StopsAtAnyMomentOfTheStartEndCleanly) {
    {
        // The port open and the start not begun: the stop only closes the socket.
        AccountServer::Options options;
        options.dir = scratch.dir();
        options.database = scratch.database();
        std::string error;
        auto server = AccountServer::openPort(options, error);
        ASSERT_TRUE(server) << error;
        auto early = std::async(std::launch::async, [&] { return registerOn(*server, "waiting"); });
        ASSERT_TRUE(waitFor([&] { return queuedConnections(server->port()) > 0; }));
        server->stop();
        EXPECT_EQ(server->state(), AccountServer::State::STOPPED);
        EXPECT_FALSE(early.get().transportError.empty());
        server->startServing(); // too late: nothing starts
        EXPECT_EQ(server->state(), AccountServer::State::STOPPED);
    }
    // Each stop lands somewhere else in the start (before the store, in it, before the loop
    // runs, while it serves); every one must return, and the sanitizers see what is left behind.
    for (int wait = 0; wait < 16; ++wait) {
        auto server = startOnScratch(nullptr);
        ASSERT_TRUE(server);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        server->stop();
        EXPECT_EQ(server->state(), AccountServer::State::STOPPED) << "stopped after " << wait << " ms";
    }
    EXPECT_TRUE(failures.empty());
    // And the directory still serves.
    std::string error;
    auto server = startOnScratch(nullptr);
    ASSERT_TRUE(server && server->waitUntilStarted(error)) << error;
    EXPECT_TRUE(registerOn(*server, "after").succeeded());
}

} // namespace

} // namespace bq::account::test
