#include "engine/HttpClient.h"

#include <cmath>

#include "engine/Director.h"
#include "network/CurlLibrary.h"

namespace engine {

HttpRequest* HttpRequest::create() {
    return createWith<HttpRequest>([](HttpRequest&) { return true; });
}

namespace {

// What the worker needs, copied at send() so the game may reuse or change the request.
struct TransferRequest {
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::string url;
    std::vector<char> body;
    std::vector<std::string> headers;
};

struct Outcome {
    bool succeeded = false;
    long code = 0;
    std::vector<char> data;
    std::vector<char> header;
    std::string error;
};

struct TransferSettings {
    double connectTimeoutSeconds;
    double totalTimeoutSeconds;
    std::string caFile;
};

// Reference counts are not atomic, so the request's reference travels to the main thread inside
// this holder and is dropped there, whether the completion runs or is thrown away by a reset.
struct RequestHold {
    explicit RequestHold(HttpRequest* held) : request(held) {}
    RequestHold(const RequestHold&) = delete;
    RequestHold& operator=(const RequestHold&) = delete;
    ~RequestHold() {
        if (request) request->release();
    }
    HttpRequest* request;
};

size_t appendBytes(char* bytes, size_t size, size_t count, void* target) {
    auto* buffer = static_cast<std::vector<char>*>(target);
    buffer->insert(buffer->end(), bytes, bytes + size * count);
    return size * count;
}

long toMilliseconds(double seconds) { return seconds > 0 ? static_cast<long>(std::ceil(seconds * 1000)) : 0; }

Outcome transfer(const CurlLibrary& api, CURL* curl, const TransferRequest& job, const TransferSettings& settings);

} // namespace

struct HttpClient::Job {
    HttpRequest* request = nullptr; // one reference, taken and given back on the main thread
    TransferRequest transfer;
};

HttpClient* HttpClient::getInstance() {
    // Never destroyed: the worker may be inside a transfer when the process ends.
    static HttpClient* instance = new HttpClient();
    return instance;
}

HttpClient::HttpClient() {
    worker_ = std::thread([this] { workerLoop(); });
}

HttpClient::~HttpClient() = default;

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    request->retain();
    auto job = std::make_unique<Job>();
    job->request = request;
    job->transfer = {request->getRequestType(), request->getUrl(), request->getRequestData(), request->getHeaders()};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void HttpClient::setConnectTimeoutSeconds(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    connectTimeoutSeconds_ = seconds;
}
double HttpClient::getConnectTimeoutSeconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connectTimeoutSeconds_;
}
void HttpClient::setTotalTimeoutSeconds(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    totalTimeoutSeconds_ = seconds;
}
double HttpClient::getTotalTimeoutSeconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return totalTimeoutSeconds_;
}
void HttpClient::setCaFile(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    caFile_ = std::move(path);
}
std::string HttpClient::getCaFile() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return caFile_;
}

void HttpClient::workerLoop() {
    // The HTTP library is loaded here with the first request, so a run that sends none never
    // loads it. One handle for the thread's life keeps connections and TLS sessions for reuse.
    const CurlLibrary* api = nullptr;
    CURL* curl = nullptr;
    std::string unavailable;  // why there is no handle, once the first request found none
    for (;;) {
        std::unique_ptr<Job> job;
        TransferSettings settings;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return !queue_.empty(); });
            job = std::move(queue_.front());
            queue_.pop_front();
            settings = {connectTimeoutSeconds_, totalTimeoutSeconds_, caFile_};
        }
        if (!curl && unavailable.empty()) {
            api = curlLibrary(unavailable);
            curl = api ? api->easyInit() : nullptr;
            if (api && !curl) unavailable = "the HTTP library could not start";
        }
        Outcome outcome;
        if (curl) {
            outcome = transfer(*api, curl, job->transfer, settings);
        } else {
            outcome.error = unavailable;
        }

        auto hold = std::make_shared<RequestHold>(job->request);
        Director::getInstance()->runOnMainThread(
            [this, hold = std::move(hold), outcome = std::move(outcome)]() mutable {
                HttpRequest* request = hold->request;
                auto* response = new HttpResponse(request);
                response->setSucceed(outcome.succeeded);
                response->setResponseCode(outcome.code);
                response->setResponseData(std::move(outcome.data));
                response->setResponseHeader(std::move(outcome.header));
                response->setErrorBuffer(std::move(outcome.error));
                // A copy: the callback may replace itself on the request.
                HttpRequest::ResponseCallback callback = request->getResponseCallback();
                if (callback) callback(this, response);
                response->release();
            });
    }
}

namespace {

Outcome transfer(const CurlLibrary& api, CURL* curl, const TransferRequest& job, const TransferSettings& settings) {
    Outcome outcome;
    char errorText[CURL_ERROR_SIZE] = {};
    api.easyReset(curl);
    api.easySetopt(curl, CURLOPT_URL, job.url.c_str());
    api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Peers are always verified; there is deliberately no switch to turn this off.
    api.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) {
        // Exactly this authority: libcurl would otherwise also look issuers up in its built-in
        // directory of system authorities.
        api.easySetopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
        api.easySetopt(curl, CURLOPT_CAPATH, nullptr);
    }
    api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(settings.connectTimeoutSeconds));
    api.easySetopt(curl, CURLOPT_TIMEOUT_MS, toMilliseconds(settings.totalTimeoutSeconds));
    api.easySetopt(curl, CURLOPT_ERRORBUFFER, errorText);
    api.easySetopt(curl, CURLOPT_WRITEFUNCTION, appendBytes);
    api.easySetopt(curl, CURLOPT_WRITEDATA, &outcome.data);
    api.easySetopt(curl, CURLOPT_HEADERFUNCTION, appendBytes);
    api.easySetopt(curl, CURLOPT_HEADERDATA, &outcome.header);
    api.easySetopt(curl, CURLOPT_ACCEPT_ENCODING, "");

    curl_slist* headers = nullptr;
    for (const auto& line : job.headers) headers = api.slistAppend(headers, line.c_str());
    if (job.type == HttpRequest::Type::POST) {
        // No "Expect: 100-continue" round trip before larger bodies.
        headers = api.slistAppend(headers, "Expect:");
        api.easySetopt(curl, CURLOPT_POST, 1L);
        api.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        api.easySetopt(curl, CURLOPT_POSTFIELDS, job.body.empty() ? "" : job.body.data());
    } else {
        api.easySetopt(curl, CURLOPT_HTTPGET, 1L);
    }
    api.easySetopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode result = api.easyPerform(curl);
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.code);
    api.easySetopt(curl, CURLOPT_HTTPHEADER, nullptr);
    api.slistFreeAll(headers);

    if (result != CURLE_OK) {
        outcome.error = errorText[0] ? errorText : api.easyStrerror(result);
    } else if (outcome.code < 200 || outcome.code > 299) {
        outcome.error = "HTTP status " + std::to_string(outcome.code);
    } else {
        outcome.succeeded = true;
    }
    return outcome;
}

} // namespace

} // namespace engine
