// A PDF document being written: new, or an existing PDF read whole and
// opened to be written out again in full. MuPDF holds the objects; the
// CPDF_* handles reach them. CPDF_Creator saves it.
//
// One thread uses a document and its handles at a time; handles and the
// page objects that hold them go before their document. Opening, saving and
// dropping take the process-wide PDF interpreter lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ofd/pdfext/CFX_FloatRect.h"
#include "ofd/pdfext/CPDF_Array.h"
#include "ofd/pdfext/CPDF_Dictionary.h"
#include "ofd/pdfext/CPDF_Stream.h"

namespace XK {

class IFileStream;

class CPDF_Document {
public:
    // An empty document (a catalogue and an empty page tree); null when
    // MuPDF is not started.
    static std::unique_ptr<CPDF_Document> CreateNew();
    // A document read from the stream; null, with MuPDF's message in *error
    // when given, when it does not open. An encrypted document is refused.
    static std::unique_ptr<CPDF_Document> OpenForRewrite(IFileStream* source, std::string* error = nullptr);

    ~CPDF_Document();
    CPDF_Document(const CPDF_Document&) = delete;
    CPDF_Document& operator=(const CPDF_Document&) = delete;

    // New direct objects bound to this document.
    CPDF_Dictionary NewDictionary();
    CPDF_Array NewArray();
    // A new indirect stream (the dictionary, when given, becomes the
    // stream's). Plain data is written as it is, without "Filter"; encoded
    // data must be what the dictionary's "Filter" reads.
    CPDF_Stream NewStream(std::string_view data = {}, const CPDF_Dictionary& dict = {}, bool encoded = false);
    // Makes a direct object one of the document's indirect objects; an object
    // that already has a number keeps it. Its number, 0 on failure.
    uint32_t AddIndirectObject(const CPDF_Object& object);
    // A reference to an indirect object by number; the object itself, when
    // followed.
    CPDF_Object NewReference(uint32_t objNum);
    CPDF_Object GetIndirectObject(uint32_t objNum);

    CPDF_Dictionary GetRoot();
    // The trailer's information dictionary; with create, a new indirect one
    // when the trailer has none. Empty otherwise.
    CPDF_Dictionary GetInfo(bool create);
    int GetPageCount();
    CPDF_Dictionary GetPageDictionary(int index);
    // A new page dictionary (Type, MediaBox; no Resources, no Contents)
    // inserted before index (at the end for -1 or the count); empty on
    // failure.
    CPDF_Dictionary CreateNewPage(int index, const CFX_FloatRect& mediaBox);

    // The pdf_document, for the code of ofd/pdfext/ only.
    void* GetRaw() const { return m_doc; }

private:
    explicit CPDF_Document(void* doc) : m_doc(doc) {}
    void* m_doc;  // pdf_document, owned
};

}  // namespace XK
