#pragma once
// A SAX-style walk over an XML document (start element with attributes, end element, text).

#include <string>
#include <utility>
#include <vector>

namespace engine {

class SaxDelegator {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    virtual ~SaxDelegator() = default;
    virtual void startElement(const std::string& name, const Attributes& attributes) = 0;
    virtual void endElement(const std::string& name) = 0;
    virtual void textHandler(const std::string& text) = 0;
};

class SaxParser {
public:
    void setDelegator(SaxDelegator* delegator) { delegator_ = delegator; }
    // Parses a resource file (looked up through FileUtils) or XML text; false when unreadable or
    // malformed (events already delivered stay delivered).
    bool parse(const std::string& filename);
    bool parseText(const std::string& xmlText);

private:
    SaxDelegator* delegator_ = nullptr;
};

} // namespace engine
