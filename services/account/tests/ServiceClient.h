/*
 * Sends forms to the account service over HTTPS and gives tests a fixture with a running server
 * and a matching client. Fields pass through encodeForm to raw, which performs the request on a
 * curl handle kept for the client's life, so that connections can be reused. The outcome is an
 * Answer with either a transport error or a status, a body and parsed JSON. The fixture starts the
 * server before the client, which needs its address and authority file; registerUser then yields
 * the session that call sends along. Requests running in parallel need a client each.
 */
#pragma once
// A libcurl client for the service's tests: posts forms to one server, verifying its
// certificate against the service's authority, and reads the JSON replies.

#include <curl/curl.h>
#include <cctype>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestAccountServer.h"
#include "account/ServiceDirectory.h"

namespace bq::account::test {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Without a reply the status stays 0 and the JSON null. A rapidjson document cannot be copied, so
// an Answer can only be moved.
struct Answer {
    long status = 0;
    std::string body;
    std::string transportError; // empty when a reply arrived
    long newConnections = 0;    // connections opened for this request (0: an earlier one reused)
    rapidjson::Document json;

    // Only a JSON true counts, not the text "true" and not the HTTP status. A body that fails to
    // parse leaves no object, so it reads as a failure.
    bool succeeded() const { return json.IsObject() && json.HasMember("success") && json["success"].IsTrue(); }
    // A missing member, one of another type and an empty string all come back as empty text; tests
    // that care about the difference look at json directly.
    std::string text(const char* key) const {
        return json.IsObject() && json.HasMember(key) && json[key].IsString() ? json[key].GetString() : "";
    }
    std::string errorCode() const { return text("error_code"); }
    std::string message() const { return text("message"); }
};

// Percent-encoding as the game's client does it.
inline std::string encodeForm(const Fields& fields) {
    std::string body;
    static const char* hex = "0123456789ABCDEF";
    for (const auto& [name, value] : fields) {
        // The pairs {"a", "b c"} and {"d", "1+1"} become a=b+c&d=1%2B1. The first pair leaves at
        // least its = in the body, so every later one gets a separator.
        if (!body.empty()) body += '&';
        for (const std::string* part : {&name, &value}) {
            // Unsigned bytes keep isalnum defined and the table index in range for UTF-8: the byte
            // C3 gives 12 and 3, written as %C3.
            for (unsigned char c : *part) {
                if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
                    body += static_cast<char>(c);
                } else if (c == ' ') {
                    body += '+';
                } else {
                    body += '%';
                    body += hex[c >> 4];
                    body += hex[c & 15];
                }
            }
            // The addresses are compared, not the texts, so a pair whose name equals its value
            // still gets exactly one =.
            if (part == &name) body += '=';
        }
    }
    return body;
}

class ServiceClient {
public:
    ServiceClient(std::string baseUrl, std::string caFile) : baseUrl_(std::move(baseUrl)), caFile_(std::move(caFile)) {
        curl_ = curl_easy_init();
    }
    ~ServiceClient() { curl_easy_cleanup(curl_); }
    // The client owns its curl handle; a copy would clean it up twice.
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    Answer post(const std::string& action, const Fields& fields) { return raw(action, encodeForm(fields)); }

    Answer raw(const std::string& action, const std::string& body,
               const std::string& contentType = "application/x-www-form-urlencoded", bool get = false) {
        Answer answer;
        const std::string url = baseUrl_ + action;
        char error[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile_.c_str());
        curl_easy_setopt(curl_, CURLOPT_CAPATH, nullptr); // this authority alone
        // The star turns off proxies for all hosts, including those set in the environment, so
        // requests go straight to the test server.
        curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
        // The plus turns the lambda into a plain function pointer, which a variadic call needs.
        // Returning fewer bytes than were offered would make curl abort the transfer.
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, +[](char* bytes, size_t size, size_t count, void* target) {
            static_cast<std::string*>(target)->append(bytes, size * count);
            return size * count;
        });
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer.body);
        curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
        // An empty value removes the header that curl may add to larger posts, along with the wait
        // for an interim reply.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
        // Options stay on the handle between requests, so the method is set each time; otherwise a
        // GET would carry over to the next post.
        if (get) {
            curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(curl_, CURLOPT_POST, 1L);
            // The size has to be set before the body is copied: without it curl would measure the
            // text by its terminator and cut it at a zero byte.
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(curl_, CURLOPT_COPYPOSTFIELDS, body.c_str());
        }
        CURLcode result = curl_easy_perform(curl_);
        // The handle would otherwise keep a pointer to the list freed on the next line.
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(headers);
        if (result != CURLE_OK) {
            // Curl does not fill the buffer for every failure; the general text for the code keeps
            // transportError from being empty.
            answer.transportError = error[0] ? error : curl_easy_strerror(result);
            return answer;
        }
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_easy_getinfo(curl_, CURLINFO_NUM_CONNECTS, &answer.newConnections);
        // A reply that is not UTF-8 is no JSON the game can read.
        answer.json.Parse<rapidjson::kParseValidateEncodingFlag>(answer.body.c_str());
        return answer;
    }

private:
    std::string baseUrl_;
    std::string caFile_;
    CURL* curl_ = nullptr;
};

inline constexpr const char* kGame = kBramblequoxGameId;
inline constexpr const char* kPackage2 = "com.tarnwix.bramblequox.packagecoin2";

// A running server and a client for it, for one test.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override { start(testing::quickSettings()); }

    // A test can call this again for other settings. The client is dropped before its server is
    // replaced. A failed ASSERT leaves only this function, so the client is then null.
    void start(ServiceSettings settings) {
        client.reset();
        server = std::make_unique<testing::TestAccountServer>(std::move(settings));
        ASSERT_TRUE(server->ok()) << server->error();
        client = std::make_unique<ServiceClient>(server->baseUrl(), server->caFile());
    }

    // Registers and returns the session id (the test fails when registration fails).
    std::string registerUser(const std::string& name, const std::string& password = "secret",
                             const std::string& email = "") {
        Fields fields = {{"username", name}, {"password", password}, {"game_id", kGame}, {"gender", "other"}};
        if (!email.empty()) fields.emplace_back("email", email);
        Answer answer = client->post("account/register", fields);
        // EXPECT lets the function go on and return a value, so after a failed registration the
        // caller gets an empty session.
        EXPECT_TRUE(answer.succeeded()) << answer.body;
        return answer.text("session");
    }
    Answer signIn(const std::string& name, const std::string& password) {
        return client->post("account/login-password", {{"username", name}, {"password", password}, {"game_id", kGame}});
    }
    // An action that needs a session, with the session and game id first as the game sends them.
    Answer call(const std::string& action, const std::string& session, Fields more = {}) {
        Fields fields = {{"session", session}, {"game_id", kGame}};
        fields.insert(fields.end(), more.begin(), more.end());
        return client->post(action, fields);
    }

    // `clients` posts of `action` sent together, each from a client of its own (`fields(i)` the
    // i-th one's form): what each got, "success" or the service's error code, in order.
    std::vector<std::string> postAtOnce(int clients, const std::string& action, const std::function<Fields(int)>& fields) {
        // Sized up front, so each thread writes only its own element and no lock is needed.
        std::vector<std::string> outcomes(static_cast<size_t>(clients));
        std::latch ready(clients);
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            // The index is captured by value because the loop changes it. The rest is captured by
            // reference, which holds because all threads are joined before the function returns.
            threads.emplace_back([&, i] {
                ServiceClient own(server->baseUrl(), server->caFile());
                // Nobody posts until every client exists, which brings the requests as close
                // together as possible.
                ready.arrive_and_wait();
                Answer answer = own.post(action, fields(i));
                // A request without any reply has no error code and is reported as an empty
                // string.
                outcomes[static_cast<size_t>(i)] = answer.succeeded() ? "success" : answer.errorCode();
            });
        }
        for (auto& thread : threads) thread.join();
        return outcomes;
    }

    std::unique_ptr<testing::TestAccountServer> server;
    // Declared after the server, so it is destroyed first.
    std::unique_ptr<ServiceClient> client;
};

} // namespace bq::account::test
