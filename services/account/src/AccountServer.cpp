#include "account/AccountServer.h"

#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "AccountService.h"
#include "AccountStore.h"
#include "account/ServiceDirectory.h"

namespace bq::account {

namespace {

constexpr const char* kApiPrefix = "/api/1/";
constexpr const char* kJson = "application/json";

// The HTTP library listens with a backlog of 5 connections: with one request per connection, a
// burst of clients beyond that waits a second for its SYN to be sent again. Its listening socket
// is found among the process's descriptors by its port and given the system's backlog (listen()
// again on a listening socket only changes the backlog).
void widenBacklog(int port) {
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors) return;
    while (dirent* entry = ::readdir(descriptors)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == ::dirfd(descriptors)) continue;
        int listening = 0;
        socklen_t size = sizeof listening;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
        int bound = 0;
        if (address.ss_family == AF_INET) bound = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        if (address.ss_family == AF_INET6) bound = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
        if (bound == port) ::listen(fd, SOMAXCONN);
    }
    ::closedir(descriptors);
}

void answer(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    response.set_content(reply.body, kJson);
}

} // namespace

struct AccountServer::Running {
    std::unique_ptr<Database> database;
    std::unique_ptr<AccountStore> store;
    std::unique_ptr<AccountService> service;
    std::unique_ptr<httplib::SSLServer> http;
    std::thread thread;
    std::string host;
    int port = 0;
    std::string caFile;
};

std::unique_ptr<AccountServer> AccountServer::start(const Options& options, std::string& error) {
    if (!startSecrets()) {
        error = "libsodium cannot start";
        return nullptr;
    }
    namespace fs = std::filesystem;
    auto running = std::make_unique<Running>();
    running->host = options.host;
    running->caFile = (fs::path(options.dir) / kCaFileName).string();
    const std::string certificate =
        options.certificateFile.empty() ? (fs::path(options.dir) / kCertificateFileName).string() : options.certificateFile;
    const std::string key = options.keyFile.empty() ? (fs::path(options.dir) / kKeyFileName).string() : options.keyFile;
    const int threads = options.settings.threads > 0 ? options.settings.threads : 1;

    try {
        running->database = openDatabase(databaseLocation(options.dir, options.database),
                                          std::clamp(options.settings.databaseConnections, 1, threads));
        running->store = std::make_unique<AccountStore>(*running->database);
        running->store->createSchema();
        running->service = std::make_unique<AccountService>(*running->store, options.settings);
    } catch (const std::exception& fault) {
        error = fault.what();
        return nullptr;
    }

    std::string tlsError;
    running->http = std::make_unique<httplib::SSLServer>([&](SSL_CTX& context) {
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
    if (!running->http->is_valid()) {
        error = tlsError.empty() ? "cannot set up TLS" : tlsError;
        return nullptr;
    }

    httplib::SSLServer& http = *running->http;
    AccountService* service = running->service.get();
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http.set_payload_max_length(options.settings.maxBodyBytes);
    // One request per connection ("Connection: close" on every reply). A kept-alive connection
    // that the server closes after its idle time races a client that sends on it at that moment
    // (the request is lost: "Failed sending data to the peer"; with requests about a second
    // apart, one in twenty failed), and an idle one holds a thread that stopping the server
    // waits for. The game sends a request every few seconds at most, so a TLS handshake each
    // costs it nothing; a sign-in costs a hundred times more in its password hash.
    http.set_keep_alive_max_count(1);
    // Headers and body leave in separate writes; without this each reply waits for a delayed ACK.
    http.set_tcp_nodelay(true);
    // The body is read here rather than by the library, which caps urlencoded forms at 8 KiB
    // (a saved game is larger); the service's own limit applies instead.
    const size_t maxBody = options.settings.maxBodyBytes;
    http.Post(std::string(kApiPrefix) + "(.*)", [service, maxBody](const httplib::Request& request,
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
        answer(response, service->handle(request.matches[1].str(), body));
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        std::string message = response.status == 413 ? "the request is too large"
                              : response.status == 404 ? "there is no such action; actions are POSTs below /api/1/"
                                                       : "the request cannot be read";
        Reply reply = faultReply(response.status, codes::kBadRequest, message);
        response.set_content(reply.body, kJson);
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        answer(response, faultReply(500, codes::kServerError, "The account service could not answer. Please try again later."));
    });

    if (options.port == 0) {
        running->port = http.bind_to_any_port(options.host);
    } else {
        running->port = http.bind_to_port(options.host, options.port) ? options.port : -1;
    }
    if (running->port <= 0) {
        error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
        return nullptr;
    }
    widenBacklog(running->port);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    running->thread = std::thread([&http, ended] {
        http.listen_after_bind();
        *ended = true;
    });
    // stop() only works on a running server; wait for the loop so it can always be stopped.
    while (!http.is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (*ended) {
        running->thread.join();
        error = "the server stopped at once on " + options.host + ":" + std::to_string(running->port);
        return nullptr;
    }
    return std::unique_ptr<AccountServer>(new AccountServer(std::move(running)));
}

AccountServer::AccountServer(std::unique_ptr<Running> running) : running_(std::move(running)) {}

AccountServer::~AccountServer() { stop(); }

int AccountServer::port() const { return running_->port; }

std::string AccountServer::baseUrl() const {
    std::string host = running_->host.find(':') != std::string::npos ? "[" + running_->host + "]" : running_->host;
    return "https://" + host + ":" + std::to_string(running_->port) + kApiPrefix;
}

std::string AccountServer::caFile() const { return running_->caFile; }

void AccountServer::stop() {
    if (!running_ || !running_->thread.joinable()) return;
    running_->http->stop();
    running_->thread.join();
}

} // namespace bq::account
