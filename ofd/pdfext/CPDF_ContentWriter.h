// Turns the object list of a PDF page or form XObject into content-stream
// text and registers every font, graphics-state dictionary and XObject the
// text names in the holder's "Resources" (names "JF1", "JE1", "JX1", ...:
// the first number not yet a key of that kind's dictionary).
//
// The text is appended to the caller's buffer, nothing removed; the caller
// hands the bytes to the page's or form's stream as they are. The writer
// keeps nothing between calls but the count of numbers it could not write
// (NaN or infinite, written as 0), for the caller's diagnostics. A missing
// piece (no font, no image, an unreadable colour) writes nothing for that
// piece. One thread uses a writer, and the document, at a time.
#pragma once

#include <cstdint>
#include <string>

#include "ofd/pdfext/CPDF_Dictionary.h"

namespace XK {

class CFX_Matrix;
class CFX_PathData;
class CPDF_ClipPath;
class CPDF_ColorState;
class CPDF_Document;
class CPDF_Form;
class CPDF_FormObject;
class CPDF_GeneralState;
class CPDF_GraphState;
class CPDF_ImageObject;
class CPDF_Page;
class CPDF_PageObject;
class CPDF_PageObjectHolder;
class CPDF_PathObject;
class CPDF_TextObject;

class CPDF_ContentWriter {
public:
    // Holder modes: which realizer the object writers use.
    static constexpr int kPageMode = 0;
    static constexpr int kFormMode = 1;

    // The page's objects in painting order; resources into the page's.
    void GeneratePageContent(std::string& buffer, CPDF_Page* page);
    // The objects of the form object's form; resources into the form's.
    void GenerateFormContent(std::string& buffer, CPDF_FormObject* formObject);

    // The name under which the object is registered in the holder's
    // resource dictionary of the kind ("Font", "ExtGState", "XObject");
    // empty when there is nothing to register. addIndirect makes the object
    // an indirect object first.
    std::string RealizePageResource(CPDF_Page* page, const CPDF_Object& object, bool addIndirect,
                                    const char* kind);
    std::string RealizeFormResource(CPDF_Form* form, const CPDF_Object& object, bool addIndirect,
                                    const char* kind);

    // A new graphics-state dictionary, or an empty handle when the general
    // state differs from the defaults in nothing that is written.
    CPDF_Dictionary BuildExtGState(CPDF_Document* document, const CPDF_GeneralState& state);

    void WriteTextObject(std::string& buffer, CPDF_PageObjectHolder* holder, int mode, CPDF_TextObject* object);
    void WritePathObject(std::string& buffer, CPDF_PageObjectHolder* holder, int mode, CPDF_PathObject* object);
    void WriteImageObject(std::string& buffer, CPDF_PageObjectHolder* holder, int mode, CPDF_ImageObject* object);
    // A form object on a page.
    void WriteFormObject(std::string& buffer, CPDF_PageObjectHolder* holder, int mode, CPDF_FormObject* object);

    void WriteColorState(std::string& buffer, const CPDF_ColorState& state);
    void WriteGraphState(std::string& buffer, const CPDF_GraphState& state);
    void WriteClipPath(std::string& buffer, CPDF_PageObjectHolder* holder, int mode, const CPDF_ClipPath& clip);
    void WritePathData(std::string& buffer, const CFX_PathData& path);
    void WriteTextBody(std::string& buffer, CPDF_PageObjectHolder* holder, int mode, const CPDF_TextObject& object);

    // Numbers met that were NaN or infinite, since the writer was made.
    uint32_t GetNonFiniteCount() const { return m_nonFinite; }

private:
    void Number(std::string& buffer, float value);
    void Matrix(std::string& buffer, const CFX_Matrix& matrix);
    void Box(std::string& buffer, float left, float bottom, float width, float height);
    void ObjectClipBox(std::string& buffer, const CPDF_PageObject& object);
    std::string Realize(CPDF_PageObjectHolder* holder, int mode, const CPDF_Object& object, bool addIndirect,
                        const char* kind);
    void WriteExtGState(std::string& buffer, CPDF_PageObjectHolder* holder, int mode, const CPDF_PageObject& object);
    void WriteInnerFormObject(std::string& buffer, CPDF_Form* outer, CPDF_FormObject* object);

    uint32_t m_nonFinite = 0;
};

}  // namespace XK
