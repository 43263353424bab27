/*
 * Walks the object list of a page or form and appends PDF operators for each object to one text
 * buffer. The two Generate methods pick a writer by object type. That writer brackets its output
 * in q and Q, sets clip, colours, line style and extended state, then draws. Where an operator
 * needs a resource name, Realize sends the request to the page or form registrar; both end in
 * Register, which reuses or adds an entry. Numbers go through Number or AppendPdfInteger. The mode
 * passed along must match the holder's real type, since the holder is cast by it.
 */
#include "ofd/pdfext/CPDF_ContentWriter.h"

#include <string_view>

#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Form.h"
#include "ofd/pdfext/CPDF_FormObject.h"
#include "ofd/pdfext/CPDF_ImageObject.h"
#include "ofd/pdfext/CPDF_Page.h"
#include "ofd/pdfext/CPDF_PathObject.h"
#include "ofd/pdfext/CPDF_TextObject.h"
#include "ofd/pdfext/PdfNumberText.h"

namespace XK {

namespace {

// A four- or five-point axis-parallel rectangle, as renderers test it: the
// first point again at the end (or a closing fourth point), opposite corners
// apart, every edge horizontal or vertical.
bool IsRect(const CFX_PathData& path) {
    const auto& p = path.GetPoints();
    // Five points must repeat the first one; four points must carry the closing flag, which the
    // last line checks.
    if (p.size() != 4 && p.size() != 5) return false;
    auto same = [](const CFX_PathData::Point& a, const CFX_PathData::Point& b) { return a.x == b.x && a.y == b.y; };
    if ((p.size() == 5 && !same(p[0], p[4])) || same(p[0], p[2]) || same(p[1], p[3])) return false;
    // The edge from the fourth point back to the first is tested here because the loop below
    // covers just the three edges before it.
    if (p[0].x != p[3].x && p[0].y != p[3].y) return false;
    for (size_t i = 1; i < 4; ++i) {
        if (p[i].Type() != CFX_PathData::kLineTo) return false;
        if (p[i].x != p[i - 1].x && p[i].y != p[i - 1].y) return false;
    }
    // Four points without the closing flag form an open, three-sided line. The re operator closes
    // its figure, so accepting them would add a fourth edge when stroked.
    return p.size() == 5 || p[3].ClosesFigure();
}

// Escapes bytes for a literal string in parentheses. PDF readers take a raw carriage return in
// such a string as a line feed, and a bare parenthesis or backslash would change where the string
// ends or what follows. Escaping works byte by byte, also inside multi-byte codes: the code bytes
// 0x28 0x5C, "(" and "\", go out as four bytes.
void AppendEscaped(std::string& buffer, std::string_view bytes) {
    for (char byte : bytes) {
        switch (byte) {
            case '\n': buffer += "\\n"; break;
            case '\r': buffer += "\\r"; break;
            case '(':
            case ')':
            case '\\':
                buffer.push_back('\\');
                buffer.push_back(byte);
                break;
            default: buffer.push_back(byte);
        }
    }
}

}  // namespace

// Float operands pass through here so that a value that cannot be written is counted, while the
// operator still gets its full number of operands.
void CPDF_ContentWriter::Number(std::string& buffer, float value) {
    if (!AppendPdfNumber(buffer, value)) ++m_nonFinite;
}

// The cm operator multiplies into the current matrix instead of replacing it, so callers write it
// between q and Q, and after any clip that is not meant to be transformed.
void CPDF_ContentWriter::Matrix(std::string& buffer, const CFX_Matrix& m) {
    for (float v : {m.a, m.b, m.c, m.d, m.e}) {
        Number(buffer, v);
        buffer.push_back(' ');
    }
    Number(buffer, m.f);
    buffer += " cm ";
}

// Width and height may be negative when WritePathData passes the difference of two corners; re
// accepts that.
void CPDF_ContentWriter::Box(std::string& buffer, float left, float bottom, float width, float height) {
    Number(buffer, left);
    buffer.push_back(' ');
    Number(buffer, bottom);
    buffer.push_back(' ');
    Number(buffer, width);
    buffer.push_back(' ');
    Number(buffer, height);
    buffer += " re\n";
}

// Narrows the clip to the object's clip box. It needs an open q, since a clip can be undone only
// by Q. The W operator marks the path as a clip and n ends it without painting.
void CPDF_ContentWriter::ObjectClipBox(std::string& buffer, const CPDF_PageObject& object) {
    if (!object.m_ClipPath.HasRef()) return;
    const CFX_FloatRect box = object.m_ClipPath.GetClipBox();
    // Written as a negated "both greater than zero" so that a NaN size is turned away along with
    // empty and inverted boxes.
    if (!(box.Width() > 0 && box.Height() > 0)) return;
    Box(buffer, box.left, box.bottom, box.Width(), box.Height());
    buffer += "W n\n";
}

// ---- resources --------------------------------------------------------------------------------

namespace {

// The first key of the dictionary whose entry is a reference to the object's
// number (or, where allowed, a dictionary that is that object).
std::string FindRegistered(const CPDF_Dictionary& dict, uint32_t objNum, bool directToo) {
    for (const std::string& key : dict.GetKeys()) {
        const CPDF_Object entry = dict.GetObjectFor(key);
        // The number is compared, not the content, so two equal dictionaries under different
        // numbers count as different resources. A direct entry is considered only when directToo
        // is set, which the page registrar does and the form registrar does not.
        if (entry.IsReference() ? entry.GetObjNum() == objNum
                                : directToo && entry.GetType() == CPDF_Object::kDictionary && entry.GetObjNum() == objNum)
            return key;
    }
    return {};
}

// Finds or makes the entry for an object in the sub-dictionary of the given kind and returns its
// name, or an empty string when a step fails. The kind must not be empty, because its first letter
// becomes part of the name.
std::string Register(CPDF_Document* document, CPDF_Dictionary& resources, const CPDF_Object& object,
                     bool addIndirect, const char* kind, bool directToo) {
    CPDF_Dictionary kindDict = resources.GetDictFor(kind);
    if (!kindDict) kindDict = resources.SetNewDictFor(kind);
    if (!kindDict) return {};
    // A reference needs a number; an object that has none yet (a font that
    // should already have been indirect) gets one rather than a reference
    // to object 0.
    uint32_t objNum = object.GetObjNum();
    // This must come before the search: the search compares numbers, so an existing entry is
    // reused only if the number obtained here is the one already registered.
    if (addIndirect || objNum == 0) objNum = document->AddIndirectObject(object);
    if (objNum == 0) return {};
    std::string name = FindRegistered(kindDict, objNum, directToo);
    if (!name.empty()) return name;
    // Takes the lowest free number, so gaps are filled: with "JF1" and "JF3" present the next font
    // becomes "JF2". Names already in the dictionary are never overwritten, and the loop ends
    // because the dictionary has finitely many keys.
    for (int counter = 1;; ++counter) {
        name = std::string("J") + kind[0] + std::to_string(counter);
        if (!kindDict.KeyExist(name)) break;
    }
    return kindDict.SetReferenceFor(name, document->NewReference(objNum)) ? name : std::string();
}

}  // namespace

// Registers in the "Resources" dictionary of the page, creating it when the page has none. An
// empty object or a page without a document gives an empty name.
std::string CPDF_ContentWriter::RealizePageResource(CPDF_Page* page, const CPDF_Object& object, bool addIndirect,
                                                    const char* kind) {
    if (!object || !page || !page->GetDocument()) return {};
    CPDF_Document* document = page->GetDocument();
    CPDF_Dictionary pageDict = page->GetDict();
    CPDF_Dictionary resources = pageDict.GetDictFor("Resources");
    if (!resources) {
        resources = document->NewDictionary();
        // The order matters: SetReferenceFor refuses an object whose number is 0, so the new
        // dictionary has to be added to the document before the page can refer to it.
        if (!document->AddIndirectObject(resources) || !pageDict.SetReferenceFor("Resources", resources)) return {};
    }
    return Register(document, resources, object, addIndirect, kind, true);
}

// Differs from the page registrar in that a missing "Resources" is created as a direct dictionary
// inside the form's own dictionary, which needs no object number.
std::string CPDF_ContentWriter::RealizeFormResource(CPDF_Form* form, const CPDF_Object& object, bool addIndirect,
                                                    const char* kind) {
    if (!object || !form || !form->GetStream() || !form->GetDocument()) return {};
    CPDF_Dictionary formDict = form->GetDict();
    if (!formDict) return {};
    CPDF_Dictionary resources = formDict.GetDictFor("Resources");
    if (!resources) resources = formDict.SetNewDictFor("Resources");
    if (!resources) return {};
    return Register(form->GetDocument(), resources, object, addIndirect, kind, false);
}

// If the mode does not fit the holder, the cast gives null and the chosen registrar returns an
// empty name.
std::string CPDF_ContentWriter::Realize(CPDF_PageObjectHolder* holder, int mode, const CPDF_Object& object,
                                        bool addIndirect, const char* kind) {
    if (mode == kFormMode) return RealizeFormResource(dynamic_cast<CPDF_Form*>(holder), object, addIndirect, kind);
    return RealizePageResource(dynamic_cast<CPDF_Page*>(holder), object, addIndirect, kind);
}

// Builds the dictionary from the fields that differ from their defaults. Flags count only when
// exactly 1, and an alpha only when below 1. With a fill alpha of 0.5 and the rest at defaults,
// the result holds the single entry "ca" 0.5.
CPDF_Dictionary CPDF_ContentWriter::BuildExtGState(CPDF_Document* document, const CPDF_GeneralState& state) {
    const CPDF_GeneralState::Data* g = state.GetObject();
    if (!document || !g) return {};
    // These tests mirror the ones below one for one. A field added to one list must be added to
    // the other, or it is dropped when it stands alone or leaves an empty dictionary.
    const bool any = g->strokeOP == 1 || g->fillOP == 1 || g->OPMode == 1 || g->smoothness != 0 ||
                     g->strokeAdjust == 1 || g->blendType > 0 || g->strokeAlpha < 1 || g->fillAlpha < 1 ||
                     g->alphaIsShape == 1;
    if (!any) return {};
    CPDF_Dictionary dict = document->NewDictionary();
    if (!dict) return {};
    if (g->strokeOP == 1) dict.SetIntegerFor("OP", 1);
    if (g->fillOP == 1) dict.SetIntegerFor("op", 1);
    if (g->OPMode == 1) dict.SetIntegerFor("OPM", 1);
    if (g->smoothness != 0) dict.SetNumberFor("SM", g->smoothness);
    if (g->strokeAdjust == 1) dict.SetIntegerFor("SA", 1);
    if (g->blendType > 0) dict.SetNameFor("BM", g->blendMode);
    if (g->strokeAlpha < 1) dict.SetNumberFor("CA", g->strokeAlpha);
    if (g->fillAlpha < 1) dict.SetNumberFor("ca", g->fillAlpha);
    if (g->alphaIsShape == 1) dict.SetBooleanFor("AIS", true);
    return dict;
}

// The dictionary is freshly built and has no object number yet, hence the request to make it
// indirect. The holder must not be null here, as its document is read before any cast.
void CPDF_ContentWriter::WriteExtGState(std::string& buffer, CPDF_PageObjectHolder* holder, int mode,
                                        const CPDF_PageObject& object) {
    const CPDF_Dictionary dict = BuildExtGState(holder->GetDocument(), object.m_GeneralState);
    if (!dict) return;
    const std::string name = Realize(holder, mode, dict, true, "ExtGState");
    buffer += "/" + name + " gs ";
}

// ---- state pieces -----------------------------------------------------------------------------

void CPDF_ContentWriter::WriteColorState(std::string& buffer, const CPDF_ColorState& state) {
    // The fill falls back to black when no colour is set, while a missing stroke colour writes
    // nothing and leaves the stroke colour in force. Fill operators are lower case, stroke
    // operators upper case.
    const CPDF_ColorState::Data* data = state.GetObject();
    // Reads count values without a size check, so the caller must make sure that the vector holds
    // that many.
    auto numbers = [&](const std::vector<float>& values, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (i) buffer.push_back(' ');
            Number(buffer, values[i]);
        }
    };
    auto stored = [&](uint32_t rgb) {
        // Splits the packed value with red lowest: 0x000000FF gives 1 0 0, and 0x00FF0000 gives 0
        // 0 1.
        numbers({(rgb & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, ((rgb >> 16) & 0xFF) / 255.0f}, 3);
    };
    auto color = [&](const CPDF_Color& c, uint32_t rgbValue, bool fill) {
        const std::vector<float>& v = c.GetComponents();
        switch (c.GetFamily()) {
            case CPDF_Color::kDeviceGray:
                numbers(v, 1);
                buffer += fill ? " g " : "  G ";
                break;
            case CPDF_Color::kDeviceRGB:
                if (const auto rgb = c.GetRGB()) {
                    numbers(*rgb, 3);
                    buffer += fill ? " rg " : " RG ";
                }
                break;
            case CPDF_Color::kDeviceCMYK:
                // Fewer than four components leave out the whole operator, as k or K with missing
                // operands would be malformed.
                if (v.size() >= 4) {
                    numbers(v, 4);
                    buffer += fill ? " k " : " K ";
                }
                break;
            case CPDF_Color::kCalGray:
            case CPDF_Color::kCalRGB:
            case CPDF_Color::kLab:
            case CPDF_Color::kICCBased:
            case CPDF_Color::kSeparation:
            case CPDF_Color::kDeviceN:
            case CPDF_Color::kIndexed:
                // These families are not selected as colour spaces in the content; their stored
                // RGB value is painted as device RGB instead.
                stored(rgbValue);
                buffer += fill ? " rg " : " RG ";
                break;
            default:  // patterns and unknown spaces
                break;
        }
    };
    if (!data || !data->fillColor.HasComponents()) buffer += "0 g ";
    else color(data->fillColor, data->fillRGB, true);
    if (data && data->strokeColor.HasComponents()) color(data->strokeColor, data->strokeRGB, false);
}

// Writes only what differs from the initial PDF graphics state: width 1, butt caps, mitred joins,
// miter limit 10, solid line. A value equal to its default is therefore taken as already in force.
void CPDF_ContentWriter::WriteGraphState(std::string& buffer, const CPDF_GraphState& state) {
    const CFX_GraphStateData* g = state.GetObject();
    if (!g) return;
    if (g->lineWidth != 1.0f) {
        Number(buffer, g->lineWidth);
        buffer += " w ";
    }
    if (g->lineCap != 0) {
        AppendPdfInteger(buffer, g->lineCap);
        buffer += " J ";
    }
    if (g->lineJoin != 0) {
        AppendPdfInteger(buffer, g->lineJoin);
        buffer += " j ";
    }
    if (g->miterLimit != 10.0f) {
        Number(buffer, g->miterLimit);
        buffer += " M ";
    }
    // The phase is written only together with a dash array. Dashes 3 and 2 with phase 0 give "[ 3
    // 2 ] 0 d".
    if (!g->dashArray.empty()) {
        buffer += " [ ";
        for (float dash : g->dashArray) {
            Number(buffer, dash);
            buffer.push_back(' ');
        }
        buffer += "] ";
        Number(buffer, g->dashPhase);
        buffer += " d ";
    }
}

// Appends path construction operators only; the caller must follow with a painting or clipping
// operator. Points are written as stored, so any matrix has to be in force before this call.
void CPDF_ContentWriter::WritePathData(std::string& buffer, const CFX_PathData& path) {
    const auto& points = path.GetPoints();
    if (IsRect(path)) {
        // Opposite corners give origin and size: corners (10, 20) and (110, 70) become "10 20 100
        // 50 re".
        Box(buffer, points[0].x, points[0].y, points[2].x - points[0].x, points[2].y - points[0].y);
        return;
    }
    auto xy = [&](const CFX_PathData::Point& p) {
        Number(buffer, p.x);
        buffer.push_back(' ');
        Number(buffer, p.y);
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const CFX_PathData::Point& p = points[i];
        switch (p.Type()) {
            case CFX_PathData::kMoveTo:
                xy(p);
                buffer += " m\n";
                break;
            case CFX_PathData::kLineTo:
                xy(p);
                buffer += p.ClosesFigure() ? " l h\n" : " l\n";
                break;
            case CFX_PathData::kBezierTo:
                // A curve needs its two further points; a cut-off one is left
                // out rather than written without its operator.
                if (i + 2 >= points.size()) return;
                xy(p);
                buffer.push_back(' ');
                xy(points[i + 1]);
                buffer.push_back(' ');
                xy(points[i + 2]);
                buffer += points[i + 2].ClosesFigure() ? " c h\n" : " c\n";
                // The loop's own increment adds the third step. A curve starting at index 1 uses
                // points 1 to 3, and the next point read is 4. The closing flag is read from the
                // curve's end point.
                i += 2;
                break;
            default:  // a point of no kind draws nothing
                break;
        }
    }
}

// Intersects the clip box, the non-rectangular clip paths and the clip texts, in that order.
// Successive W operators narrow the clip, so each piece adds to the ones before it. Unlike
// ObjectClipBox, the box is written here even when it has no area.
void CPDF_ContentWriter::WriteClipPath(std::string& buffer, CPDF_PageObjectHolder* holder, int mode,
                                       const CPDF_ClipPath& clip) {
    if (!clip.HasRef()) return;
    const CFX_FloatRect box = clip.GetClipBox();
    Box(buffer, box.left, box.bottom, box.Width(), box.Height());
    buffer += "W n\n";
    for (size_t i = 0; i < clip.GetPathCount(); ++i) {
        const CFX_PathData& path = clip.GetPath(i);
        if (IsRect(path)) continue;  // the box above stands for it
        WritePathData(buffer, path);
        // The type selects the fill rule of the clip: W for nonzero winding, W* for the even-odd
        // rule otherwise.
        buffer += clip.GetClipType(i) == CPDF_ClipPath::kWinding ? "W n\n" : "W* n\n";
    }
    bool opened = false;
    for (size_t i = 0; i < clip.GetTextCount(); ++i) {
        const CPDF_TextObject* text = clip.GetText(i);
        if (!text) continue;
        if (text->m_ClipPath.HasRef()) {
            const CFX_FloatRect own = text->m_ClipPath.GetClipBox();
            if (own.Width() > 0 && own.Height() > 0) {
                Box(buffer, own.left, own.bottom, own.Width(), own.Height());
                buffer += "W n\n";
            }
        }
        // BT is written once, at the first text present, so a clip without texts leaves no empty
        // text object behind.
        if (!opened) buffer += "BT\n";
        opened = true;
        WriteTextBody(buffer, holder, mode, *text);
    }
    if (opened) buffer += "ET\n";
}

// ---- object writers ---------------------------------------------------------------------------

void CPDF_ContentWriter::WriteTextBody(std::string& buffer, CPDF_PageObjectHolder* holder, int mode,
                                       const CPDF_TextObject& object) {
    // Writes everything between BT and ET, which the caller supplies. Colour, line style and
    // extended state are legal inside a text object, but path construction is not.
    WriteColorState(buffer, object.m_ColorState);
    WriteGraphState(buffer, object.m_GraphState);
    static const CPDF_TextState::Data kDefaults;
    const CPDF_TextState::Data& ts = object.m_TextState.GetObject() ? *object.m_TextState.GetObject() : kDefaults;
    const std::string fontName = ts.font ? Realize(holder, mode, ts.font->GetFontDict(), false, "Font") : std::string();
    buffer += "/" + fontName + " ";
    Number(buffer, ts.fontSize);
    buffer += " Tf ";
    const auto& [a, b, c, d] = ts.matrix;
    for (float v : {a, b, c, d}) {
        Number(buffer, v);
        buffer.push_back(' ');
    }
    // The matrix is set without a position; the TD further down adds it.
    buffer += "0 0 Tm ";
    if (ts.renderMode > 0) {
        AppendPdfInteger(buffer, ts.renderMode);
        buffer += " Tr ";
    }
    WriteExtGState(buffer, holder, mode, object);
    // The start point in the space of [a b c d], so that TD leaves the text
    // matrix at [a b c d x y]. A singular matrix has no such space: the
    // position is written as it is, never as NaN.
    float x = object.GetPosX(), y = object.GetPosY();
    CFX_Matrix inverse;
    // TD moves in the space of the text matrix, so the position is taken back through it. With the
    // matrix [2 0 0 2] and the position (100, 50), "50 25 TD" is written and the text starts at
    // (100, 50).
    if (CFX_Matrix(a, b, c, d, 0, 0).GetInverse(inverse)) inverse.TransformPoint(x, y);
    Number(buffer, x);
    buffer.push_back(' ');
    Number(buffer, y);
    buffer += " TD[";
    const std::vector<uint32_t>& codes = object.GetCharCodes();
    const std::vector<float>& positions = object.GetCharPositions();
    // Finds the last real character, whose string must be closed. If the list is empty or holds
    // only markers, last stays at the size, which no index reaches, and the array is written
    // empty.
    size_t last = codes.size();
    for (size_t i = codes.size(); i-- > 0;) {
        if (codes[i] != CPDF_TextObject::kKerningMarker) {
            last = i;
            break;
        }
    }
    bool open = false;
    std::string bytes;
    for (size_t i = 0; i < codes.size(); ++i) {
        // Markers write nothing themselves; the character before a marker writes the adjustment.
        // The codes A, marker, B with 120 at A's position give "(A)120(B)", and without the marker
        // "(AB)".
        if (codes[i] == CPDF_TextObject::kKerningMarker) continue;
        if (!open) buffer.push_back('(');
        open = true;
        bytes.clear();
        if (ts.font) ts.font->AppendCodeBytes(bytes, codes[i]);
        else bytes.push_back(static_cast<char>(codes[i] & 0xFF));
        AppendEscaped(buffer, bytes);
        float kerning = 0.0f;
        // The adjustment is stored at the character's index, not the marker's. A missing position
        // counts as 0, which leaves the string open so that the next character joins it.
        if (i + 1 < codes.size() && codes[i + 1] == CPDF_TextObject::kKerningMarker && i < positions.size())
            kerning = positions[i];
        if (i == last || kerning != 0.0f) {
            buffer.push_back(')');
            open = false;
            if (kerning != 0.0f) {
                Number(buffer, kerning);
                // After the last character the adjustment is still written, but no new string is
                // opened, as nothing would close it.
                if (i != last) {
                    buffer.push_back('(');
                    open = true;
                }
            }
        }
    }
    buffer += "]TJ\n";
}

// Clipping comes before BT because its paths may not be built inside a text object. Q then drops
// the clip, font and colours, so the next object starts from the outer state.
void CPDF_ContentWriter::WriteTextObject(std::string& buffer, CPDF_PageObjectHolder* holder, int mode,
                                         CPDF_TextObject* object) {
    buffer += "q ";
    ObjectClipBox(buffer, *object);
    WriteClipPath(buffer, holder, mode, object->m_ClipPath);
    buffer += "BT\n";
    WriteTextBody(buffer, holder, mode, *object);
    buffer += "ET\n";
    buffer += "Q\n";
}

// The clip is written before the matrix and so stays in the holder's coordinates, while the path
// after it is transformed. State operators must all precede the path, since PDF allows none
// between building a path and painting it.
void CPDF_ContentWriter::WritePathObject(std::string& buffer, CPDF_PageObjectHolder* holder, int mode,
                                         CPDF_PathObject* object) {
    buffer += "q ";
    ObjectClipBox(buffer, *object);
    WriteClipPath(buffer, holder, mode, object->m_ClipPath);
    WriteColorState(buffer, object->m_ColorState);
    WriteGraphState(buffer, object->m_GraphState);
    WriteExtGState(buffer, holder, mode, *object);
    if (!object->m_Matrix.IsIdentity()) Matrix(buffer, object->m_Matrix);
    WritePathData(buffer, object->m_Path);
    const int fill = object->m_FillType;
    // The fill type picks the rule: kFillWinding gives B or f, another positive value gives the
    // even-odd B* or f*, and 0 or less means no fill.
    if (object->m_bStroke && fill > 0) buffer += fill == CPDF_PathObject::kFillWinding ? "B " : "B* ";
    else if (object->m_bStroke) buffer += "S \n";
    else if (fill > 0) buffer += fill == CPDF_PathObject::kFillWinding ? "f " : "f* ";
    buffer += "Q\n";
}

// Returns before the q when there is no stream, so that no unbalanced bracket is left. PDF paints
// an image into the unit square, which is why the matrix alone carries its size and place.
void CPDF_ContentWriter::WriteImageObject(std::string& buffer, CPDF_PageObjectHolder* holder, int mode,
                                          CPDF_ImageObject* object) {
    if (!object->m_pImage || !object->m_pImage->GetStream()) return;
    buffer += "q ";
    ObjectClipBox(buffer, *object);
    WriteClipPath(buffer, holder, mode, object->m_ClipPath);
    Matrix(buffer, object->m_Matrix);
    WriteExtGState(buffer, holder, mode, *object);
    const std::string name = Realize(holder, mode, object->m_pImage->GetStream(), true, "XObject");
    buffer += "/" + name + " Do Q\n";
}

// Draws the form by name through Do; the form's own objects are not expanded here. Only the box of
// the object's clip is applied, without its clip paths or texts.
void CPDF_ContentWriter::WriteFormObject(std::string& buffer, CPDF_PageObjectHolder* holder, int mode,
                                         CPDF_FormObject* object) {
    if (!object->m_pForm || !object->m_pForm->GetStream()) return;
    buffer += "q ";
    ObjectClipBox(buffer, *object);
    WriteGraphState(buffer, object->m_GraphState);
    WriteExtGState(buffer, holder, mode, *object);
    Matrix(buffer, object->m_FormMatrix);
    const std::string name = Realize(holder, mode, object->m_pForm->GetStream(), false, "XObject");
    buffer += "/" + name + " Do Q\n";
}

// The counterpart for a form nested in a form. It also writes the colour state, which the nested
// content starts from, and registers names in the outer form, because that is where the Do
// operator is read.
void CPDF_ContentWriter::WriteInnerFormObject(std::string& buffer, CPDF_Form* outer, CPDF_FormObject* object) {
    if (!object->m_pForm || !object->m_pForm->GetStream()) return;
    buffer += "q ";
    ObjectClipBox(buffer, *object);
    WriteColorState(buffer, object->m_ColorState);
    WriteGraphState(buffer, object->m_GraphState);
    WriteExtGState(buffer, outer, kFormMode, *object);
    Matrix(buffer, object->m_FormMatrix);
    const std::string name = RealizeFormResource(outer, object->m_pForm->GetStream(), false, "XObject");
    buffer += "/" + name + " Do Q\n";
}

// ---- pages and forms --------------------------------------------------------------------------

void CPDF_ContentWriter::GeneratePageContent(std::string& buffer, CPDF_Page* page) {
    // List order is painting order, so later objects cover earlier ones. The casts rest on GetType
    // alone, which must agree with the real class of each object.
    if (!page) return;
    for (size_t i = 0; i < page->GetPageObjectCount(); ++i) {
        CPDF_PageObject* object = page->GetPageObjectByIndex(i);
        switch (object->GetType()) {
            case CPDF_PageObject::kText:
                WriteTextObject(buffer, page, kPageMode, static_cast<CPDF_TextObject*>(object));
                break;
            case CPDF_PageObject::kPath:
                WritePathObject(buffer, page, kPageMode, static_cast<CPDF_PathObject*>(object));
                break;
            case CPDF_PageObject::kImage:
                WriteImageObject(buffer, page, kPageMode, static_cast<CPDF_ImageObject*>(object));
                break;
            case CPDF_PageObject::kForm:
                WriteFormObject(buffer, page, kPageMode, static_cast<CPDF_FormObject*>(object));
                break;
            default:  // shadings write nothing
                break;
        }
    }
}

// Walks one level only: a nested form is written as a Do call, and its own content needs a
// separate call with that form object.
void CPDF_ContentWriter::GenerateFormContent(std::string& buffer, CPDF_FormObject* formObject) {
    if (!formObject || !formObject->m_pForm) return;
    CPDF_Form* form = formObject->m_pForm.get();
    for (size_t i = 0; i < form->GetPageObjectCount(); ++i) {
        CPDF_PageObject* object = form->GetPageObjectByIndex(i);
        switch (object->GetType()) {
            case CPDF_PageObject::kText:
                WriteTextObject(buffer, form, kFormMode, static_cast<CPDF_TextObject*>(object));
                break;
            case CPDF_PageObject::kPath:
                WritePathObject(buffer, form, kFormMode, static_cast<CPDF_PathObject*>(object));
                break;
            case CPDF_PageObject::kImage:
                WriteImageObject(buffer, form, kFormMode, static_cast<CPDF_ImageObject*>(object));
                break;
            case CPDF_PageObject::kForm:
                WriteInnerFormObject(buffer, form, static_cast<CPDF_FormObject*>(object));
                break;
            default:
                break;
        }
    }
}

}  // namespace XK
