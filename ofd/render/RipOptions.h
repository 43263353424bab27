// The options of a render job: background and replacement colours, the
// colour mode and the show/hide flags. A plain record, copied by value; the
// render context owns the copy it is given.
#pragma once

#include <cstdint>

namespace XK {

// Bits of RipOptions::Flags: a set bit switches on what it names or hides
// it. The group bits 0x8 to 0x100 do not apply inside a template page.
enum RipFlag : uint32_t {
    RIP_SUBSTITUTION = 0x1,  // composite units and images draw their Substitution image
    RIP_THUMBNAIL = 0x2,     // composite units draw their Thumbnail image
    RIP_NO_TEMPLATES = 0x4,
    RIP_NO_FOREGROUND_LAYERS = 0x8,
    RIP_NO_FOREGROUND_TEMPLATES = 0x10,
    RIP_NO_BODY_LAYERS = 0x20,
    RIP_NO_BODY_TEMPLATES = 0x40,
    RIP_NO_BACKGROUND_LAYERS = 0x80,
    RIP_NO_BACKGROUND_TEMPLATES = 0x100,
    RIP_NO_ANNOTATIONS = 0x200,
    RIP_NO_SEALS = 0x400,
};

// Kinds of colour handed to MapColor.
enum RipColorKind : int { kRipColorPath = 0, kRipColorText = 1 };

class RipOptions {
public:
    uint32_t BackColor = 0xFFFFFFFF;  // with colour modes 1 to 4 the page area is filled with it
    uint32_t ForeColor = 0xFF000000;  // replacement colour of colour modes 1 to 4
    uint32_t Flags = 0;
    // 0 normal; 1 every plain content colour becomes ForeColor; 2 black and
    // white become ForeColor; 3 as 2 for path colours only; 4 as 2 for text
    // colours only; 5 grey.
    int32_t ColorMode = 0;
    bool SealGray = false;
    // false: decoded images are not kept in the document's bitmap cache.
    bool ImageFlag = true;

    void CopyFrom(const RipOptions& other) { *this = other; }
    void SetShowAnnotations(bool show);
    void SetShowSeals(bool show, bool gray);

    // The colour mode's mapping of an ARGB colour of the kind (RipColorKind);
    // modes 3 and 4 leave colours of other kinds alone. Mode 5 keeps the
    // alpha and puts (30 R + 59 G + 11 B) / 100 into every channel.
    uint32_t MapColor(uint32_t argb, int kind) const;
};

}  // namespace XK
