// Line styles, effective colours and resource searches shared by the
// drawing classes, the clip code and the converters.
#pragma once

#include <cstdint>
#include <string>

#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CFX_Matrix.h"

namespace XK {

class CColor;
class CGraphicObject;
class CPage;
class CResourceObject;
class CResources;
class RipOptions;

// d times the mean length of the matrix's two column vectors:
// d * (|(a, b)| + |(c, d)|) / 2.
float TransformDistance(const CFX_Matrix& matrix, float d);

// Writes the object's effective line style into out: width (scaled by the
// matrix when one is given), cap and join (values outside 0 ... 2 leave
// out's value), miter limit (never scaled), dash phase and the dash pattern
// (scaled like the width; an empty pattern leaves out's dashes). A negative
// phase with at least two pattern entries is raised by the first two
// entries as the object stores them. Nothing for a null object or one that
// is not a graphic unit. Callers that inherit a graph state copy it into out
// first.
void GetGraphState(const CGraphicObject* object, const CFX_Matrix* matrix, CFX_GraphStateData& out);

// alpha, or the fallback when alpha is 255; then scaled by drawAlpha / 255
// (truncated) when drawAlpha is not 255.
uint8_t CombineAlpha(uint8_t alpha, uint8_t fallback, uint8_t drawAlpha);

// The colour to draw: the colour's ARGB (its own alpha, or the object's when
// the colour's is 255, scaled by the draw alpha); without a colour black at
// the object alpha when blackDefault is set, else 0 (nothing). With options
// the result goes through RipOptions::MapColor with the map kind, 0
// included (colour mode 1 turns it into ForeColor).
uint32_t GetEffectiveARGB(CColor* color, uint8_t objectAlpha, uint8_t drawAlpha, bool blackDefault,
                          const RipOptions* options, int mapKind);

// The resource whose ID text is idText and whose type is type, in the list;
// null when none.
CResourceObject* FindResourceOfType(CResources* resources, const std::string& idText, int type);
// The same in the page's own resources, then in its document's.
CResourceObject* FindPageResourceOfType(CPage* page, const std::string& idText, int type);

}  // namespace XK
