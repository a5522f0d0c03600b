#pragma once
// An identifier the service gives as text (a game, a transaction), kept exactly as given.

#include <string>

namespace VemloxSDK {

class Guid {
public:
    Guid() = default;
    explicit Guid(std::string text) : value(std::move(text)) {}
    // The text as it goes into a request.
    const std::string& toString() const { return value; }
    bool operator==(const Guid& other) const = default;

private:
    std::string value;
};

}  // namespace VemloxSDK
