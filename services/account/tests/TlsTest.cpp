// [Service][TLS] the game's HTTP client trusts exactly the service's authority: it accepts the
// service's own certificate and refuses untrusted, expired and wrong-host certificates.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ServiceClient.h"
#include "account/Certificates.h"
#include "engine/HttpClient.h"
#include "support/EngineFixture.h"

namespace bq::account::test {

namespace {

using namespace std::chrono_literals;

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A file that cannot be opened reads as empty text, so callers check for content where that
// matters.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the file is complete before a server
// or client opens it.
void writeAll(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// The called flag tells a request that was refused from one that never completed.
struct Outcome {
    bool called = false;
    bool succeeded = false;
    std::string body;
    std::string error;
};

// The client is shared by the whole process, so its authority file is saved before a test and put
// back afterwards. The service member is already started when SetUp checks it.
class ServiceTls : public bq::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // With a proxy set in the environment, the requests would not go directly to the loopback
        // server.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
        http = engine::HttpClient::getInstance();
        // Saved ahead of the ASSERT, because TearDown also runs after a failed SetUp and would
        // otherwise set an empty path.
        savedCaFile = http->getCaFile();
        ASSERT_TRUE(service.ok()) << service.error();
    }
    void TearDown() override {
        http->setCaFile(savedCaFile);
        EngineFixture::TearDown();
    }

    // The service's directory with `certificate` in place of its own, served on a new port.
    std::unique_ptr<AccountServer> serveWith(const PemPair& certificate) {
        std::filesystem::path dir = service.dir();
        // The pair gets file names of its own, so the service's certificate and key stay as they
        // are while its first server keeps running.
        writeAll(dir / "test-server.pem", certificate.certificate);
        writeAll(dir / "test-server-key.pem", certificate.privateKey);
        AccountServer::Options options;
        options.dir = service.dir();
        options.database = service.database();
        options.certificateFile = (dir / "test-server.pem").string();
        options.keyFile = (dir / "test-server-key.pem").string();
        options.settings = testing::quickSettings();
        std::string error;
        auto server = AccountServer::start(options, error);
        // The pointer may be null after this, as EXPECT does not stop the function; callers have
        // to assert it.
        EXPECT_TRUE(server) << error;
        return server;
    }

    // A sign-in attempt through the engine's client, as the game makes it.
    Outcome post(const std::string& baseUrl) {
        Outcome outcome;
        auto* request = engine::HttpRequest::create();
        request->setRequestType(engine::HttpRequest::Type::POST);
        request->setUrl(baseUrl + "account/login-password");
        // The form is written out by hand without percent-encoding, which works as long as the
        // values hold only plain characters.
        const std::string form = "username=kim&password=nothing&game_id=" + std::string(kGame);
        request->setRequestData(form.data(), form.size());
        request->setResponseCallback([&outcome](engine::HttpClient*, engine::HttpResponse* response) {
            outcome.called = true;
            outcome.succeeded = response->isSucceed();
            outcome.body = response->getResponseDataString();
            outcome.error = response->getErrorBuffer();
        });
        http->send(request);
        auto deadline = std::chrono::steady_clock::now() + 20s;
        // The engine has to be stepped for the completion to arrive. The flag is a plain bool, so
        // this relies on the callback running on this thread.
        while (!outcome.called && std::chrono::steady_clock::now() < deadline) {
            step();
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_TRUE(outcome.called) << "no completion";
        return outcome;
    }

    testing::TestAccountServer service;
    engine::HttpClient* http = nullptr;
    std::string savedCaFile;
};

TEST_F(ServiceTls, TheClientAcceptsTheServicesOwnCertificate) {
    http->setCaFile(service.caFile());
    Outcome outcome = post(service.baseUrl());
    // Success here means that the exchange worked: kim was never registered, so the reply itself
    // is the refusal checked on the next line.
    EXPECT_TRUE(outcome.succeeded) << outcome.error;
    EXPECT_NE(outcome.body.find("\"INVALID_USN_PWD\""), std::string::npos) << outcome.body;

    // The same server is a stranger to a client that trusts only the system's authorities.
    http->setCaFile("");
    Outcome stranger = post(service.baseUrl());
    EXPECT_FALSE(stranger.succeeded);
    // An empty body shows that the connection was dropped before any of the reply was handed on.
    EXPECT_EQ(stranger.body, "");
}

TEST_F(ServiceTls, TheClientRefusesUntrustedExpiredAndWrongHostCertificates) {
    // The clock is read once, so all validity periods below are measured from the same moment.
    const std::int64_t now = secondsNow();
    const std::int64_t day = 24 * 3600;
    // The authority the service's directory holds has no key on disk (by design); the test
    // makes its own trusted authority and hands it to the client instead.
    PemPair trusted = makeCertificateAuthority("test authority", now - day, now + 30 * day);
    // Made just like the trusted authority but never given to the client, so trust is the only
    // difference between the two.
    PemPair stranger = makeCertificateAuthority("stranger", now - day, now + 30 * day);
    std::filesystem::path trustedFile = std::filesystem::path(service.dir()) / "trusted-ca.pem";
    writeAll(trustedFile, trusted.certificate);
    http->setCaFile(trustedFile.string());

    struct Case {
        const char* what;
        PemPair certificate;
        bool accepted;
    };
    // The first case proves that the setup works; without it, the refusals could have some other
    // cause. Each other case breaks one condition. The expired certificate ran from ten days ago
    // to one day ago, and margins of a full day keep the test's own running time from mattering.
    const Case cases[] = {
        {"valid, from the trusted authority", issueServerCertificate(trusted, {"localhost", "127.0.0.1"}, now - day, now + day), true},
        {"signed by an untrusted authority", issueServerCertificate(stranger, {"localhost", "127.0.0.1"}, now - day, now + day), false},
        {"self-signed", stranger, false},
        {"expired", issueServerCertificate(trusted, {"localhost", "127.0.0.1"}, now - 10 * day, now - day), false},
        {"not valid yet", issueServerCertificate(trusted, {"localhost", "127.0.0.1"}, now + day, now + 10 * day), false},
        {"for another host", issueServerCertificate(trusted, {"accounts.other.example"}, now - day, now + day), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own server, which goes away at the end of the pass, so no connection
        // made under an earlier certificate can be reused.
        auto server = serveWith(c.certificate);
        ASSERT_TRUE(server);
        Outcome outcome = post(server->baseUrl());
        EXPECT_EQ(outcome.succeeded, c.accepted) << outcome.error;
        if (!c.accepted) {
            EXPECT_EQ(outcome.body, "") << "nothing of the reply may reach the game";
            // The refusal must also come with a reason.
            EXPECT_FALSE(outcome.error.empty());
        }
    }
}

TEST(ServiceCertificates, TheServiceDirectoryHoldsAnAuthorityAndAServerCertificateForLoopback) {
    testing::TestAccountServer service;
    ASSERT_TRUE(service.ok()) << service.error();
    namespace fs = std::filesystem;
    const fs::path dir = service.dir();
    const std::string server = readAll((dir / kCertificateFileName).string());
    // 300 days are 25,920,000 seconds; a fresh certificate must have more than that left.
    EXPECT_GT(certificateNotAfter(server), secondsNow() + 300 * 24 * 3600);
    // A server certificate that outlasted its authority would stop being accepted before its own
    // end date.
    EXPECT_GT(certificateNotAfter(readAll((dir / kCaFileName).string())), certificateNotAfter(server));
    // The key is the owner's alone.
    auto keyPermissions = fs::status(dir / kKeyFileName).permissions();
    // The mask keeps the group and other bits: mode 0600 leaves nothing, while 0640 would leave
    // the group's read bit.
    EXPECT_EQ(keyPermissions & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    // A second init keeps valid certificates, so clients keep trusting the authority.
    std::string error;
    const std::string ca = readAll((dir / kCaFileName).string());
    ASSERT_TRUE(initServiceDirectory(service.dir(), service.database(), error)) << error;
    EXPECT_EQ(readAll((dir / kCaFileName).string()), ca);
    // One that finds them missing makes new ones.
    fs::remove(dir / kCertificateFileName);
    ASSERT_TRUE(initServiceDirectory(service.dir(), service.database(), error)) << error;
    // The authority changes too, although only the server certificate was removed: its key is not
    // kept on disk, so it cannot sign a replacement. Clients then need the new authority file.
    EXPECT_NE(readAll((dir / kCaFileName).string()), ca);
    EXPECT_FALSE(readAll((dir / kCertificateFileName).string()).empty());
}

TEST(ServiceCertificates, KeysAndTheDatabaseAreTheOwnersAloneWhateverWasThereAndTheUmask) {
    namespace fs = std::filesystem;
    testing::TestAccountServer scratch; // for its temporary directory
    ASSERT_TRUE(scratch.ok()) << scratch.error();
    const fs::path dir = fs::path(scratch.dir()) / "fresh";
    fs::create_directories(dir);
    // A key write that was interrupted left its temporary file readable by everyone.
    writeAll(dir / (std::string(kKeyFileName) + ".new"), "left over");
    // Opening an existing file keeps its mode, so a key written into this leftover would be
    // readable by everyone.
    fs::permissions(dir / (std::string(kKeyFileName) + ".new"), fs::perms::all, fs::perm_options::replace);
    // A zero umask removes no permission bits, so files come out private only if the code asks for
    // it. The setting belongs to the whole process, so the result is kept in a variable and the
    // umask restored before an ASSERT can leave the test.
    const mode_t umask = ::umask(0);
    std::string error;
    const bool made = initServiceDirectory(dir.string(), "", error);
    ::umask(umask);
    ASSERT_TRUE(made) << error;

    const auto others = fs::perms::group_all | fs::perms::others_all;
    // The directory existed before with ordinary permissions, so init has to tighten it and not
    // just create it privately.
    EXPECT_EQ(fs::status(dir).permissions() & others, fs::perms::none);
    EXPECT_EQ(fs::status(dir / kKeyFileName).permissions() & others, fs::perms::none);
    EXPECT_EQ(fs::status(dir / kDatabaseFileName).permissions() & others, fs::perms::none);
    // The leftover must be gone as well, as it would otherwise remain beside the real key.
    EXPECT_FALSE(fs::exists(dir / (std::string(kKeyFileName) + ".new")));
    // The authority stays readable: clients are given it.
    EXPECT_NE(fs::status(dir / kCaFileName).permissions() & fs::perms::others_read, fs::perms::none);
}

} // namespace

} // namespace bq::account::test
