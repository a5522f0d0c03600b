#pragma once
// HTTP requests (GET and POST) on one worker thread, completed on the main thread.
//
// Requests are made and sent on the main thread. The client keeps the request until its
// callback has run, copies what it needs at `send`, transfers on its worker (in the order sent)
// and hands the response to the callback through Director::runOnMainThread, so callbacks run
// during a frame like any other game code. TLS peers are always verified. Nothing about a
// request's body or headers is ever logged.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };
    using ResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

    // Autoreleased; `new HttpRequest()` (released by the caller) works as well.
    static HttpRequest* create();
    HttpRequest() = default;

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& getUrl() const { return url_; }
    // The body sent with a POST (copied).
    void setRequestData(const char* data, size_t size) { data_.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return data_; }
    // Extra header lines, each "Name: value".
    void setHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& getTag() const { return tag_; }
    // Not owned; handed back untouched.
    void setUserData(void* userData) { userData_ = userData; }
    void* getUserData() const { return userData_; }
    void setResponseCallback(ResponseCallback callback) { callback_ = std::move(callback); }
    const ResponseCallback& getResponseCallback() const { return callback_; }

private:
    Type type_ = Type::GET;
    std::string url_;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string tag_;
    void* userData_ = nullptr;
    ResponseCallback callback_;
};

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : request_(request) {}

    HttpRequest* getHttpRequest() const { return request_.get(); }
    // The transfer completed and the status is 2xx.
    bool isSucceed() const { return succeeded_; }
    // The HTTP status; 0 when no reply arrived.
    long getResponseCode() const { return responseCode_; }
    const std::vector<char>& getResponseData() const { return data_; }
    std::string getResponseDataString() const { return std::string(data_.begin(), data_.end()); }
    // The raw header lines of the reply, status line included.
    const std::vector<char>& getResponseHeader() const { return header_; }
    // Why the request failed (transport error or HTTP status); empty on success.
    const std::string& getErrorBuffer() const { return error_; }

    void setSucceed(bool succeeded) { succeeded_ = succeeded; }
    void setResponseCode(long code) { responseCode_ = code; }
    void setResponseData(std::vector<char> data) { data_ = std::move(data); }
    void setResponseHeader(std::vector<char> header) { header_ = std::move(header); }
    void setErrorBuffer(std::string error) { error_ = std::move(error); }

private:
    RefPtr<HttpRequest> request_;
    bool succeeded_ = false;
    long responseCode_ = 0;
    std::vector<char> data_;
    std::vector<char> header_;
    std::string error_;
};

class HttpClient {
public:
    static HttpClient* getInstance();

    // Queues the request (retained until its callback has run). Main thread only; changes to
    // the request after this call do not affect the transfer.
    void send(HttpRequest* request);

    // Settings for transfers that start from now on.
    void setConnectTimeoutSeconds(double seconds);
    double getConnectTimeoutSeconds() const;
    // The whole transfer, connection included.
    void setTotalTimeoutSeconds(double seconds);
    double getTotalTimeoutSeconds() const;
    // CA bundle used to verify TLS peers; empty means the system's.
    void setCaFile(std::string path);
    std::string getCaFile() const;

private:
    struct Job;
    HttpClient();
    ~HttpClient();
    void workerLoop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<Job>> queue_;
    std::thread worker_;
    double connectTimeoutSeconds_ = 15;
    double totalTimeoutSeconds_ = 60;
    std::string caFile_;
};

} // namespace engine
