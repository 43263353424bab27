// What page content (graphic objects and colours) asks of the objects around
// it: draw parameters and colour spaces by ID from a page's or a document's
// resources, the page and document of the object that owns the content, and
// the draw parameter of the layer or clip area that holds an object.
//
// The resource, layer, clip-area and annotation classes implement these
// interfaces; content code sees them only through the interfaces, so that it
// needs nothing of their storage or loading. Which resource list belongs to a
// page or a document is answered by the process-wide content resolver
// (SetContentResolver); without one, content finds no resources at all and
// every effective value falls back to the object's own.
//
// Pointers handed out here are borrowed: the resource lists, layers and
// owners keep them alive. Everything runs on the thread of the document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace XK {

class CColor;
class CPage;

// Present bits of a draw parameter (the attributes the content lookups ask
// for).
enum DrawParamAttribute : uint32_t {
    kDrawParamRelative = 0x1,
    kDrawParamJoin = 0x2,
    kDrawParamLineWidth = 0x4,
    kDrawParamDashOffset = 0x8,
    kDrawParamDashPattern = 0x10,
    kDrawParamCap = 0x20,
    kDrawParamMiterLimit = 0x40,
    kDrawParamFillColor = 0x80,
    kDrawParamStrokeColor = 0x100,
};

// The values of a draw-parameter resource. Getters give the stored value,
// or the default when the attribute was never given (LineWidth 0.353,
// MiterLimit 10, Join 0 Miter, Cap 0 Butt, DashOffset 0, Relative 0).
class IDrawParamValues {
public:
    virtual bool HasAttribute(uint32_t bits) const = 0;
    virtual uint32_t GetRelative() const = 0;
    virtual float GetLineWidth() const = 0;
    virtual int GetJoin() const = 0;
    virtual int GetCap() const = 0;
    virtual float GetMiterLimit() const = 0;
    virtual float GetDashOffset() const = 0;
    virtual std::vector<float> GetDashPattern() const = 0;
    // Owned by the draw parameter; null when it has none.
    virtual CColor* GetFillColor() const = 0;
    virtual CColor* GetStrokeColor() const = 0;

protected:
    ~IDrawParamValues() = default;
};

// The values of a colour-space resource: Type 1 gray, 2 RGB, 3 CMYK;
// BitsPerComponent (8 by default); the palette entries as written (empty
// when there is none).
class IColorSpaceValues {
public:
    virtual int GetType() const = 0;
    virtual int GetBitsPerComponent() const = 0;
    virtual const std::vector<std::wstring>& GetPalette() const = 0;

protected:
    ~IColorSpaceValues() = default;
};

// A resource list: the entry with an ID when it exists and is of the asked
// type, else null.
class IResourceLookup {
public:
    virtual const IDrawParamValues* FindDrawParam(uint32_t id) = 0;
    virtual const IColorSpaceValues* FindColorSpace(uint32_t id) = 0;

protected:
    ~IResourceLookup() = default;
};

// Which resource list serves a page (its PageRes) and a document (its public
// and document resources, by document key); null when there is none, for
// instance for a key that names no open document.
class IContentResolver {
public:
    virtual IResourceLookup* GetPageResources(CPage* page) = 0;
    virtual IResourceLookup* GetDocumentResources(const std::string& documentKey) = 0;

protected:
    ~IContentResolver() = default;
};

// Installs the resolver (null removes it) and returns the previous one. Set
// it before content is used; it is not meant to change while drawing runs.
IContentResolver* SetContentResolver(IContentResolver* resolver);
IContentResolver* GetContentResolver();

// The owners of kind 3 (page annotation list, for annotation appearances)
// and kind 4 (resource file, for composite-unit content). Such an owner is
// handed to SetOwner as a pointer to this interface (converted to void*):
//     object.SetOwner(static_cast<IContentOwner*>(annots), kOwnerAnnotationList);
class IContentOwner {
public:
    // The page the owner belongs to; null for an annotation list without
    // page and for the document's own resource files.
    virtual CPage* GetOwnerPage() const = 0;
    // The key of the document the owner belongs to; empty when none.
    virtual std::string GetOwnerDocumentKey() const = 0;
    virtual void SetModified(bool flag) = 0;

protected:
    ~IContentOwner() = default;
};

// A clip area or a layer, whose members inherit its draw parameter.
class IDrawParamHolder {
public:
    virtual uint32_t GetDrawParamID() const = 0;

protected:
    ~IDrawParamHolder() = default;
};

// A layer: it is flagged modified on every change of an object it holds.
class ILayerLink : public IDrawParamHolder {
public:
    virtual void SetLayerModified(bool flag) = 0;

protected:
    ~ILayerLink() = default;
};

// The owner's document key: kind 1 the document's, kind 2 the page's, kinds
// 3 and 4 IContentOwner::GetOwnerDocumentKey; empty otherwise.
std::string GetOwnerDocumentKey(void* owner, int ownerKind);

}  // namespace XK
