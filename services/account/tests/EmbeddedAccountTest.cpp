// [Desktop][Account] the host runs the service itself unless told otherwise, and points the
// game's client at it; a deployed service or none can be chosen on the command line.
#include <filesystem>
#include <fstream>
#include <future>

#include "DesktopHost.h"
#include "EmbeddedAccount.h"
#include "ServiceClient.h"
#include "account/ServiceDirectory.h"
#include "sdk/AccountEndpoint.h"

namespace bq::account::test {

namespace {

namespace fs = std::filesystem;

// Runs the desktop host's account set-up on a fresh data directory and checks where the game's
// client ends up pointing. Several tests parse a command line through options(), pass the result
// to connectAccountService with an EmbeddedAccount, and read back VemloxSDK::accountEndpoint().
// Connecting opens the port and sets the endpoint, startServing begins the rest of the start, and
// waitUntilStarted reports how that went, so the calls come in that order. The endpoint is shared
// by the whole process, so the fixture saves it before each test and puts it back afterwards.
class EmbeddedAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs side by side apart, since each service
        // keeps its certificates and database under this directory.
        data = fs::temp_directory_path() / ("bq-embedded-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so an earlier run that was cut short may have left a
        // directory of this name. The first-run tests need one without certificates or a database.
        fs::remove_all(data);
        fs::create_directories(data);
        saved = VemloxSDK::accountEndpoint();
    }
    void TearDown() override {
        VemloxSDK::setAccountEndpoint(saved);
        fs::remove_all(data);
    }
    // Takes the arguments by value, so putting the program name in front as argv[0] leaves the
    // caller's list alone. The data directory is set after parsing and so wins over whatever the
    // parser chose. A parse failure is reported with EXPECT_TRUE because a fatal assertion cannot
    // be used in a function that returns a value.
    desktop::HostOptions options(std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "bramblequox");
        desktop::HostOptions parsed;
        std::string error;
        EXPECT_TRUE(desktop::parseHostOptions(static_cast<int>(arguments.size()), arguments.data(), parsed, error)) << error;
        parsed.dataDir = data.string();
        return parsed;
    }

    fs::path data;
    VemloxSDK::AccountEndpoint saved;
};

TEST_F(EmbeddedAccountTest, WithNoAccountUrlTheHostServesItselfUnderTheDataDirectory) {
    // Declared outside the block so that the first service's certificate outlives it and can be
    // compared with the second's.
    std::string ca;
    {
        // The block ends this object's life before the second one is connected, so that two
        // services never hold the same directory at once.
        desktop::EmbeddedAccount embedded;
        desktop::connectAccountService(options({}), true, embedded);
        const auto& endpoint = VemloxSDK::accountEndpoint();
        EXPECT_FALSE(endpoint.offline);
        // rfind with position 0 can match only at the very start, which makes this a prefix test;
        // the port after the colon is not fixed and is left out of the comparison.
        EXPECT_EQ(endpoint.liveBaseUrl.rfind("https://127.0.0.1:", 0), 0u) << endpoint.liveBaseUrl;
        EXPECT_EQ(endpoint.devBaseUrl, endpoint.liveBaseUrl);
        EXPECT_EQ(endpoint.gameId, kBramblequoxGameId) << "the game id the service knows";
        EXPECT_EQ(fs::path(endpoint.caFile), data / desktop::kEmbeddedAccountDir / kCaFileName);

        // Sent before the service has begun the rest of its start (the host begins it once the
        // first frame is out), on the first run: the request waits for it and is answered.
        auto early = std::async(std::launch::async, [&] {
            // The lambda uses endpoint by reference, which holds because early.get() below waits
            // for this thread before the block ends.
            ServiceClient client(endpoint.liveBaseUrl, endpoint.caFile);
            return client.post("account/register", {{"username", "kim"}, {"password", "secret"}, {"game_id", endpoint.gameId}, {"gender", "other"}});
        });
        // Starting only after the request has been launched lets it meet a port that listens but
        // does not answer yet. Should the thread run late, the request simply finds the service
        // further on, and the test passes either way.
        embedded.startServing();
        Answer registered = early.get();
        ASSERT_TRUE(registered.succeeded()) << registered.body << registered.transportError;
        std::string error;
        EXPECT_TRUE(embedded.waitUntilStarted(error)) << error;
        EXPECT_TRUE(embedded.isRunning());
        std::ifstream in(endpoint.caFile);
        // Reads the whole file as it stands, so that the later comparison notices a change in any
        // byte.
        ca.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The next start finds the same service: the same authority, the same accounts (and again
    // the first request comes straight after the start).
    desktop::EmbeddedAccount again;
    desktop::connectAccountService(options({}), true, again);
    again.startServing();
    // Read again after the second connect, since the new service need not have the port of the
    // first.
    const auto& endpoint = VemloxSDK::accountEndpoint();
    std::ifstream in(endpoint.caFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), ca);
    ServiceClient client(endpoint.liveBaseUrl, endpoint.caFile);
    // No registration comes before this sign-in, so it can succeed only if kim's account was kept
    // on disk from the first service.
    Answer signedIn = client.post("account/login-password", {{"username", "kim"}, {"password", "secret"}, {"game_id", endpoint.gameId}});
    EXPECT_TRUE(signedIn.succeeded()) << signedIn.body << signedIn.transportError;
}

TEST_F(EmbeddedAccountTest, ADeployedServiceOrNoneStartsNothing) {
    std::ofstream(data / "their-ca.pem") << "-----BEGIN CERTIFICATE-----\n";
    // Kept in a named string because the table below stores the bare pointer from c_str(), which
    // must stay valid until the last case has run.
    const std::string theirCa = (data / "their-ca.pem").string();
    struct Case {
        const char* what;
        std::vector<const char*> arguments;
        // False stands for a run that never signs in: it ends up offline even though --offline is
        // not among its arguments.
        bool signsIn;
        bool offline;
        // Empty means that the address is not compared, as in the two offline cases; an empty ca,
        // by contrast, is compared and must be empty in the endpoint too.
        std::string url;
        std::string ca;
    };
    const Case cases[] = {
        {"a deployed service", {"--account-url", "https://accounts.example/api/1/", "--account-ca", theirCa.c_str()}, true, false,
         "https://accounts.example/api/1/", theirCa},
        {"a deployed service, slash added", {"--account-url", "https://accounts.example/api/1"}, true, false,
         "https://accounts.example/api/1/", ""},
        {"--offline", {"--offline"}, true, true, "", ""},
        {"a run that never signs in", {}, false, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop::EmbeddedAccount embedded;
        desktop::connectAccountService(options(c.arguments), c.signsIn, embedded);
        const auto& endpoint = VemloxSDK::accountEndpoint();
        EXPECT_FALSE(embedded.isRunning());
        EXPECT_EQ(endpoint.offline, c.offline);
        if (!c.url.empty()) {
            EXPECT_EQ(endpoint.liveBaseUrl, c.url);
        }
        EXPECT_EQ(endpoint.caFile, c.ca);
        // Checks the disk as well as isRunning(): a service that was prepared and then dropped
        // would have left its directory behind.
        EXPECT_FALSE(fs::exists(data / desktop::kEmbeddedAccountDir));
    }
}

TEST_F(EmbeddedAccountTest, FaultyAccountOptionsAreRefused) {
    const std::string ca = (data / "ca.pem").string();
    // The file has to exist, so that --account-ca on its own is refused for lacking --account-url
    // and not for naming a file that cannot be found.
    std::ofstream(ca) << "x";
    const std::vector<std::vector<const char*>> faulty = {
        {"--account-url", "http://accounts.example/api/1/"},
        {"--account-url", "accounts.example/api/1/"},
        {"--account-url"},
        {"--account-url", "https://a.example/api/1/", "--account-ca", "/nonexistent/ca.pem"},
        {"--account-ca", ca.c_str()},
        {"--offline", "--account-url", "https://a.example/api/1/"},
    };
    // Each list is copied, so the program name goes into the copy. After the insert, arguments[1]
    // is the first real option, which is what a failure prints.
    for (auto arguments : faulty) {
        arguments.insert(arguments.begin(), "bramblequox");
        desktop::HostOptions parsed;
        std::string error;
        EXPECT_FALSE(desktop::parseHostOptions(static_cast<int>(arguments.size()), arguments.data(), parsed, error))
            << arguments[1];
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(EmbeddedAccountTest, AServiceThatCannotStartLeavesTheGameOffline) {
    // The service's directory cannot be made: a file stands where it would go.
    std::ofstream(data / desktop::kEmbeddedAccountDir) << "in the way";
    desktop::EmbeddedAccount embedded;
    // The failure shows within this call, so the endpoint is already offline when it returns and
    // startServing is not needed. The background failure further down differs: there the client
    // has been pointed at the port first.
    desktop::connectAccountService(options({}), true, embedded);
    EXPECT_FALSE(embedded.isRunning());
    EXPECT_TRUE(VemloxSDK::accountEndpoint().offline);
}

TEST_F(EmbeddedAccountTest, TheHostBeginsTheServiceOnceTheFirstFrameIsOut) {
    // A person's run on a fresh data directory, with a request sent before the first frame.
    desktop::HostApplication application;
    application.signsIn = true;
    application.start = [](const desktop::HostOptions&) {};
    int frame = 0;
    // Starts as true so that a run which never reaches its first frame fails the check at the end
    // instead of passing unnoticed.
    bool databaseBeforeFirstFrame = true;
    // Lives outside the frame callback because the request is sent in frame 1 and collected in
    // frame 3. A future from std::async also waits in its destructor, so a local one would hold up
    // frame 1 until the reply came, before the service had begun.
    std::future<Answer> early;
    Answer answered;
    application.beforeFrame = [&] {
        if (++frame == 1) {
            const auto& endpoint = VemloxSDK::accountEndpoint();
            EXPECT_FALSE(endpoint.offline);
            EXPECT_TRUE(fs::exists(endpoint.caFile)) << "the client can trust the service from the start";
            databaseBeforeFirstFrame = fs::exists(data / desktop::kEmbeddedAccountDir / kDatabaseFileName);
            // Copies the address, the certificate path and the game id, so that the request's
            // thread does not read the shared endpoint while the host runs.
            early = std::async(std::launch::async, [url = endpoint.liveBaseUrl, ca = endpoint.caFile, game = endpoint.gameId] {
                ServiceClient client(url, ca);
                return client.post("account/register", {{"username", "ivo"}, {"password", "secret"}, {"game_id", game}, {"gender", "other"}});
            });
        }
        // get() holds this frame until the reply is in. By frame 3 the first frame is out and the
        // service has been started; the same wait in frame 1 would stand in the way of that start.
        if (frame == 3) answered = early.get(); // the service runs on its own thread meanwhile
        return true;
    };
    // Three frames are the least that work, because the answer is collected in the third; with
    // two, answered would stay empty and the last check would fail.
    std::vector<std::string> args = {"bramblequox", "--headless", "--frames", "3", "--data-dir", data.string()};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not grow or change from here until
    // runHost returns.
    for (auto& a : args) argv.push_back(a.data());
    EXPECT_EQ(desktop::runHost(static_cast<int>(argv.size()), argv.data(), application), 0);
    EXPECT_FALSE(databaseBeforeFirstFrame) << "nothing but the certificates and the port before the first frame";
    EXPECT_TRUE(answered.succeeded()) << answered.body << answered.transportError;
}

TEST_F(EmbeddedAccountTest, AStartThatFailsInTheBackgroundLeavesTheClientRefusing) {
    // A first run made the service; since then its database has been overwritten. The
    // certificates are fine, so the client is pointed at the port before the store is found bad.
    const fs::path dir = data / desktop::kEmbeddedAccountDir;
    std::string error;
    // Comes first because it also makes the directory; the stream on the next line creates a file
    // but no missing folders.
    ASSERT_TRUE(initServiceCertificates(dir.string(), error)) << error;
    std::ofstream(dir / kDatabaseFileName) << std::string(4096, 'x');

    ::testing::internal::CaptureStderr();
    desktop::EmbeddedAccount embedded;
    desktop::connectAccountService(options({}), true, embedded);
    EXPECT_TRUE(embedded.isRunning()) << "the port listens";
    embedded.startServing();
    // Waits for the background start to end before the captured output is taken, since the message
    // would otherwise be missing or cut short. It also fills error, which the expected message
    // below repeats word for word.
    const bool started = embedded.waitUntilStarted(error);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(started);
    EXPECT_FALSE(embedded.isRunning());
    EXPECT_NE(error.find("not a database"), std::string::npos) << error;
    EXPECT_EQ(said, "bramblequox: the account service could not start (" + error + "); playing offline\n");

    const auto& endpoint = VemloxSDK::accountEndpoint();
    EXPECT_FALSE(endpoint.offline) << "pointed at the port before the start failed";
    ServiceClient client(endpoint.liveBaseUrl, endpoint.caFile);
    Answer refused = client.post("account/login-password", {{"username", "kim"}, {"password", "secret"}, {"game_id", endpoint.gameId}});
    EXPECT_FALSE(refused.transportError.empty()) << "refused at once, as with no service: " << refused.body;
    // Status 0 together with a transport error means that no HTTP reply came at all, as opposed to
    // a refusal in the service's envelope.
    EXPECT_EQ(refused.status, 0);
}

} // namespace

} // namespace bq::account::test
