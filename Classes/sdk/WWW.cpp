/*
 * Posts a form and reports the outcome through one callback, whether the service answers, fails or
 * is switched off. CREATE makes the object and request takes a reference and counts it in flight;
 * complete, or the offline branch, fills in error or buffer, runs the callback and undoes both.
 */
#include "sdk/WWW.h"

#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "sdk/AccountEndpoint.h"

namespace VemloxSDK {

WWW* WWW::CREATE(const std::string& url, const WWWForm& form, Callback callback) {
    if (!callback) return nullptr;
    WWW* www = engine::createAndInit<WWW>();
    www->request(url, form, std::move(callback));
    return www;
}

std::string WWW::composeError(const std::string& engineError, long responseCode, const std::string& header) {
    std::string text = engineError;
    // This test has to come before the line feed is inserted, or the text would never be empty. An
    // empty error with code 0 and no header gives "\nConnection failed\nResponseCode:
    // 0\nResponseHeader: ".
    if (text.empty()) text += "Connection failed";
    text.insert(0, "\n");
    text += "\nResponseCode: " + std::to_string(responseCode);
    text += "\nResponseHeader: " + header;
    return text;
}

void WWW::request(const std::string& url, const WWWForm& form, Callback callback) {
    retain();  // held by the request in flight, given back after the callback
    ++requestsInFlight;
    const AccountEndpoint& endpoint = accountEndpoint();
    if (endpoint.offline) {
        // No service at all: the same outcome as a connection that cannot be made.
        engine::Director::getInstance()->runOnMainThread([this, callback = std::move(callback)] {
            setError(composeError("the account service is switched off", 0, ""));
            callback(this);
            --requestsInFlight;
            release();
        });
        return;
    }
    engine::HttpClient* client = engine::HttpClient::getInstance();
    client->setCaFile(endpoint.caFile);
    auto* http = new engine::HttpRequest();
    http->setRequestType(engine::HttpRequest::Type::POST);
    http->setUrl(url);
    const std::string& body = form.getText();
    http->setRequestData(body.data(), body.size());
    http->setResponseCallback([this, callback = std::move(callback)](engine::HttpClient*, engine::HttpResponse* response) {
        complete(response, callback);
    });
    client->send(http);
    // Gives up the reference that came with new; the request is not used here again.
    http->release();
}

void WWW::complete(engine::HttpResponse* response, const Callback& callback) {
    // The response must be tested before anything is read from it. These two fixed texts bypass
    // composeError, so they carry no leading line feed or response code.
    if (!response) {
        setError("Response is null");
    } else if (!response->getHttpRequest()) {
        setError("Request is null");
    } else if (response->isSucceed()) {
        setBuffer(response->getResponseDataString());
    } else {
        const auto& header = response->getResponseHeader();
        setError(composeError(response->getErrorBuffer(), response->getResponseCode(),
                              std::string(header.begin(), header.end())));
    }
    callback(this);
    --requestsInFlight;
    // Must stay last, as it may destroy this object. The count drops after the callback, so the
    // callback still sees its own request included.
    release();
}

}  // namespace VemloxSDK
