/*
 * Parses XML text with TinyXML-2 and replays the finished document to the delegator as start, text
 * and end events. parse reads a file and hands its text to parseText, which walks the tree only
 * once parsing has succeeded.
 */
#include "engine/SaxParser.h"

#include <tinyxml2.h>

#include "engine/FileUtils.h"

namespace engine {

namespace {

// TinyXML-2 builds the whole document first, so a malformed file delivers no events at all;
// the walk then reports elements and text in document order.
class EventWalker : public tinyxml2::XMLVisitor {
public:
    explicit EventWalker(SaxDelegator& delegator) : delegator_(delegator) {}

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* attribute) override {
        SaxDelegator::Attributes attributes;
        for (; attribute; attribute = attribute->Next()) attributes.emplace_back(attribute->Name(), attribute->Value());
        delegator_.startElement(element.Name(), attributes);
        // True lets the walk go down into the children. An element without any, such as <a/>,
        // still gets its start and then its end.
        return true;
    }
    bool VisitExit(const tinyxml2::XMLElement& element) override {
        delegator_.endElement(element.Name());
        return true;
    }
    bool Visit(const tinyxml2::XMLText& text) override {
        delegator_.textHandler(text.Value());
        return true;
    }

private:
    SaxDelegator& delegator_;
};

} // namespace

// False means either that no text could be read or that the text is malformed.
bool SaxParser::parse(const std::string& filename) {
    auto text = FileUtils::getInstance()->getStringFromFile(filename);
    return text && parseText(*text);
}

bool SaxParser::parseText(const std::string& xmlText) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xmlText.data(), xmlText.size()) != tinyxml2::XML_SUCCESS) return false;
    // Without a delegator this only checks that the text is well formed.
    if (delegator_) {
        EventWalker walker(*delegator_);
        document.Accept(&walker);
    }
    return true;
}

} // namespace engine
