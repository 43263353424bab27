// The XML-serialisable base of every element of the OFD model.
//
// WriteNode builds a new, unattached element for the object inside a save
// context; ReadNode replaces the object's whole content from an element, as
// an edit. Elements are written in the "ofd" prefix without a namespace
// declaration: the part writer declares it on the root of the part.
#pragma once

#include <string>

#include "ofd/package/XmlLayer.h"

namespace XK {

class CSaveContext;

class CSerialObject {
public:
    virtual ~CSerialObject() = default;

    // The element for the object, or null when there is nothing to write.
    // An empty name means the class's own (or the stored) element name.
    virtual XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) = 0;
    // WriteNode in a plain context of its own.
    virtual XmlNodePtr CreateNode(const std::string& name);
    // Replaces the content from an element; false on a name mismatch.
    virtual bool ReadNode(XmlNodePtr node);
    // CreateNode, serialised (UTF-8, formatted); empty when nothing is written.
    virtual std::string ToXmlString(const std::string& name);
    // Parses the text and reads its root element with ReadNode.
    virtual bool FromXmlString(const std::string& text);

    const std::string& GetElementName() const { return m_elementName; }
    void SetElementName(const std::string& name) { m_elementName = name; }

private:
    std::string m_elementName;
};

}  // namespace XK
