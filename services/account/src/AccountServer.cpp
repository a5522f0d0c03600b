#include "account/AccountServer.h"

#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "AccountService.h"
#include "AccountStore.h"
#include "account/ServiceDirectory.h"

namespace bq::account {

namespace {

constexpr const char* kApiPrefix = "/api/1/";
constexpr const char* kJson = "application/json";

// The HTTP library's server on a listening socket opened before it: the socket is there from
// the first moment of the start, the server (its TLS context above all) only once it is made.
class HttpsServer final : public httplib::SSLServer {
public:
    using httplib::SSLServer::SSLServer;
    // The server closes it from now on.
    void adopt(int listening) { svr_sock_ = listening; }
};

// A socket listening on `host`:`port` (0: a free port, `bound` says which), with the system's
// backlog: a connection made before the service serves waits in it. The library's own listens
// with a backlog of 5, and with one request per connection a burst of clients beyond that waits a
// second for its SYN to be sent again. -1 with `error`.
int openListeningSocket(const std::string& host, int port, int& bound, std::string& error) {
    const std::string where = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); code != 0) {
        error = "cannot listen on " + where + ": " + ::gai_strerror(code);
        return -1;
    }
    int listening = -1;
    std::string reason;
    for (addrinfo* address = found; address && listening < 0; address = address->ai_next) {
        listening = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (listening < 0) {
            reason = std::strerror(errno);
            continue;
        }
        // A service restarted on its port is not kept off it by the last run's closing connections.
        int on = 1;
        ::setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(listening, address->ai_addr, address->ai_addrlen) != 0 || ::listen(listening, SOMAXCONN) != 0) {
            reason = std::strerror(errno);
            ::close(listening);
            listening = -1;
        }
    }
    ::freeaddrinfo(found);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (listening >= 0 && ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        if (address.ss_family == AF_INET) bound = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        if (address.ss_family == AF_INET6) bound = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    }
    if (listening < 0 || bound <= 0) {
        if (listening >= 0) ::close(listening);
        error = "cannot listen on " + where + (reason.empty() ? "" : ": " + reason);
        return -1;
    }
    return listening;
}

void answer(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    response.set_content(reply.body, kJson);
}

} // namespace


struct AccountServer::Running {
    Options options;
    std::string host;
    int port = 0;
    std::string caFile;
    int listening = -1; // ours until the server adopts it

    std::unique_ptr<Database> database;
    std::unique_ptr<AccountStore> store;
    std::unique_ptr<AccountService> service;
    std::unique_ptr<HttpsServer> http;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    State state = State::STARTING;
    std::string error;
    std::thread thread;

    // The start's thread: the service made, then served until stopped.
    void run();
    bool stopAsked() const {
        std::lock_guard<std::mutex> lock(mutex);
        return state == State::STOPPING;
    }
    bool makeService(std::string& fault);
    bool makeServer(std::string& fault);
    void end(State to) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            state = to;
        }
        changed.notify_all();
    }
};

bool AccountServer::Running::makeService(std::string& fault) {
    if (!startSecrets()) {
        fault = "libsodium cannot start";
        return false;
    }
    if (options.prepare && !options.prepare(fault)) return false;
    if (stopAsked()) return false;
    const int threads = std::max(options.settings.threads, 1);
    try {
        database = openDatabase(databaseLocation(options.dir, options.database),
                                std::clamp(options.settings.databaseConnections, 1, threads));
        store = std::make_unique<AccountStore>(*database);
        store->createSchema();
        service = std::make_unique<AccountService>(*store, options.settings);
    } catch (const std::exception& error) {
        fault = error.what();
        return false;
    }
    return true;
}

bool AccountServer::Running::makeServer(std::string& fault) {
    namespace fs = std::filesystem;
    const std::string certificate = options.certificateFile.empty()
                                        ? (fs::path(options.dir) / kCertificateFileName).string()
                                        : options.certificateFile;
    const std::string key = options.keyFile.empty() ? (fs::path(options.dir) / kKeyFileName).string() : options.keyFile;
    std::string tlsError;
    http = std::make_unique<HttpsServer>([&](SSL_CTX& context) {
        SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
        if (SSL_CTX_use_certificate_chain_file(&context, certificate.c_str()) != 1) {
            tlsError = "cannot read the server certificate " + certificate;
            return false;
        }
        if (SSL_CTX_use_PrivateKey_file(&context, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(&context) != 1) {
            tlsError = "cannot read the server key " + key + " (or it does not match the certificate)";
            return false;
        }
        return true;
    });
    if (!http->is_valid()) {
        fault = tlsError.empty() ? "cannot set up TLS" : tlsError;
        return false;
    }

    httplib::SSLServer& server = *http;
    AccountService* answering = service.get();
    const int threads = std::max(options.settings.threads, 1);
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server.set_payload_max_length(options.settings.maxBodyBytes);
    // One request per connection ("Connection: close" on every reply). A kept-alive connection
    // that the server closes after its idle time races a client that sends on it at that moment
    // (the request is lost: "Failed sending data to the peer"; with requests about a second
    // apart, one in twenty failed), and an idle one holds a thread that stopping the server
    // waits for. The game sends a request every few seconds at most, so a TLS handshake each
    // costs it nothing; a sign-in costs a hundred times more in its password hash.
    server.set_keep_alive_max_count(1);
    // Headers and body leave in separate writes; without this each reply waits for a delayed ACK.
    server.set_tcp_nodelay(true);
    // The body is read here rather than by the library, which caps urlencoded forms at 8 KiB
    // (a saved game is larger); the service's own limit applies instead.
    const size_t maxBody = options.settings.maxBodyBytes;
    server.Post(std::string(kApiPrefix) + "(.*)", [answering, maxBody](const httplib::Request& request,
                                                                      httplib::Response& response,
                                                                      const httplib::ContentReader& reader) {
        std::string body;
        bool tooLarge = false;
        bool complete = reader([&](const char* data, size_t length) {
            if (body.size() + length > maxBody) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (tooLarge || response.status == 413) {
            answer(response, faultReply(413, codes::kBadRequest, "the request is too large"));
            return;
        }
        if (!complete) {
            answer(response, faultReply(400, codes::kBadRequest, "the request's body cannot be read"));
            return;
        }
        const std::string type = request.get_header_value("Content-Type");
        if (type.rfind("application/x-www-form-urlencoded", 0) != 0) {
            answer(response, faultReply(415, codes::kBadRequest, "the body must be an application/x-www-form-urlencoded form"));
            return;
        }
        answer(response, answering->handle(request.matches[1].str(), body));
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        std::string message = response.status == 413 ? "the request is too large"
                              : response.status == 404 ? "there is no such action; actions are POSTs below /api/1/"
                                                       : "the request cannot be read";
        Reply reply = faultReply(response.status, codes::kBadRequest, message);
        response.set_content(reply.body, kJson);
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        answer(response, faultReply(500, codes::kServerError, "The account service could not answer. Please try again later."));
    });
    return true;
}

void AccountServer::Running::run() {
    std::string fault;
    const bool made = makeService(fault) && !stopAsked() && makeServer(fault);
    // Told before anyone can see the failure.
    if (!made && !stopAsked() && options.failed) options.failed(fault);
    bool serving = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!made || state == State::STOPPING) {
            // Closing the socket refuses the connections waiting in its backlog and any after.
            ::close(listening);
            listening = -1;
            state = state == State::STOPPING ? State::STOPPED : State::FAILED;
            error = state == State::FAILED ? fault : "the service was stopped while it started";
        } else {
            http->adopt(listening);
            listening = -1;
            state = State::SERVING;
            serving = true;
        }
    }
    changed.notify_all();
    if (!serving) return;
    http->listen_after_bind();
    end(State::STOPPED);
}

std::unique_ptr<AccountServer> AccountServer::openPort(const Options& options, std::string& error) {
    auto running = std::make_unique<Running>();
    running->options = options;
    running->host = options.host;
    running->caFile = (std::filesystem::path(options.dir) / kCaFileName).string();
    running->listening = openListeningSocket(options.host, options.port, running->port, error);
    if (running->listening < 0) return nullptr;
    return std::unique_ptr<AccountServer>(new AccountServer(std::move(running)));
}

void AccountServer::startServing() {
    std::lock_guard<std::mutex> lock(running_->mutex);
    if (running_->state != State::STARTING || running_->thread.joinable()) return;
    Running* starting = running_.get();
    running_->thread = std::thread([starting] { starting->run(); });
}

std::unique_ptr<AccountServer> AccountServer::startInBackground(const Options& options, std::string& error) {
    std::unique_ptr<AccountServer> server = openPort(options, error);
    if (server) server->startServing();
    return server;
}

std::unique_ptr<AccountServer> AccountServer::start(const Options& options, std::string& error) {
    std::unique_ptr<AccountServer> server = startInBackground(options, error);
    if (server && !server->waitUntilStarted(error)) server.reset();
    return server;
}

AccountServer::AccountServer(std::unique_ptr<Running> running) : running_(std::move(running)) {}

AccountServer::~AccountServer() { stop(); }

AccountServer::State AccountServer::state() const {
    std::lock_guard<std::mutex> lock(running_->mutex);
    return running_->state;
}

bool AccountServer::waitUntilStarted(std::string& error) const {
    std::unique_lock<std::mutex> lock(running_->mutex);
    running_->changed.wait(lock, [this] { return running_->state != State::STARTING; });
    if (running_->state == State::SERVING) return true;
    error = running_->error.empty() ? "the service was stopped" : running_->error;
    return false;
}

int AccountServer::port() const { return running_->port; }

std::string AccountServer::baseUrl() const {
    std::string host = running_->host.find(':') != std::string::npos ? "[" + running_->host + "]" : running_->host;
    return "https://" + host + ":" + std::to_string(running_->port) + kApiPrefix;
}

std::string AccountServer::caFile() const { return running_->caFile; }

void AccountServer::stop() {
    if (!running_) return;
    bool serving = false;
    {
        std::lock_guard<std::mutex> lock(running_->mutex);
        if (!running_->thread.joinable()) {
            // Never begun: only the socket to close.
            if (running_->state == State::STARTING) {
                ::close(running_->listening);
                running_->listening = -1;
                running_->state = State::STOPPED;
                running_->error = "the service was stopped before it started";
            }
            running_->changed.notify_all();
            return;
        }
        serving = running_->state == State::SERVING;
        if (running_->state == State::STARTING || serving) running_->state = State::STOPPING;
    }
    running_->changed.notify_all();
    if (serving) {
        // The library's stop() only works on a running loop: wait for it (or for its end).
        httplib::SSLServer& http = *running_->http;
        while (!http.is_running() && state() != State::STOPPED) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        http.stop();
    }
    running_->thread.join();
    std::lock_guard<std::mutex> lock(running_->mutex);
    if (running_->state == State::STOPPING) running_->state = State::STOPPED;
}

} // namespace bq::account
