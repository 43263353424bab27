// The base of every model object stored as a package part of its own.
//
// A part keeps only its document's key and reaches the document, its package
// and its modification flags through the registry.
#pragma once

#include <string>

#include "ofd/package/XmlLayer.h"

namespace XK {

class CSaveContext;

class CSerialFile {
public:
    virtual ~CSerialFile() = default;

    // Writes the part's file or files through the context; true when done.
    virtual bool WritePart(CSaveContext* context) = 0;
    // The part as a new XML document owned by the caller; null by default.
    virtual XmlDocHandle* ToXmlDocument() { return nullptr; }
    // Takes ownership of the document and reads the part from it.
    virtual bool FromXmlDocument(XmlDocHandle* document) {
        XmlFreeDocument(document);
        return false;
    }
    virtual std::string ToXmlString() { return {}; }
    virtual bool FromXmlString(const std::string&) { return false; }

    const std::string& GetSerialKey() const { return m_documentKey; }
    void SetSerialKey(const std::string& key) { m_documentKey = key; }

protected:
    std::string m_documentKey;
};

}  // namespace XK
