#pragma once
// One account-service request in flight: a POST of a form, completed on the main thread.
//
// The object keeps itself alive from CREATE until its callback has returned, then lets go; a
// callback that wants it longer retains it. After completion exactly one of error (failure) and
// buffer (the whole reply body) is set. Connection set-up, TLS verification against the
// endpoint's CA file and the time-outs are the engine HTTP client's.

#include <functional>
#include <string>

#include "engine/Node.h"
#include "sdk/WWWForm.h"

namespace engine { class HttpResponse; }

namespace VemloxSDK {

class WWW : public engine::Node {
public:
    using Callback = std::function<void(WWW*)>;

    // Autoreleased, and already sent. `callback` is required: without one nothing is sent and
    // null is returned.
    static WWW* CREATE(const std::string& url, const WWWForm& form, Callback callback);

    virtual std::string getError() const { return error; }
    virtual void setError(const std::string& text) { error = text; }
    virtual std::string getBuffer() const { return buffer; }
    virtual void setBuffer(const std::string& text) { buffer = text; }

    // Requests sent whose callback has not run yet (main thread).
    static int getRequestsInFlight() { return requestsInFlight; }

    // The error text of a failed response: a line feed, the engine's error (or "Connection
    // failed" when it has none), then "\nResponseCode: N" and "\nResponseHeader: ...".
    static std::string composeError(const std::string& engineError, long responseCode, const std::string& header);

private:
    WWW() = default;
    template <class T, class Init> friend T* engine::createWith(Init&&);
    void request(const std::string& url, const WWWForm& form, Callback callback);
    void complete(engine::HttpResponse* response, const Callback& callback);

    std::string error;
    std::string buffer;
    static inline int requestsInFlight = 0;
};

}  // namespace VemloxSDK
