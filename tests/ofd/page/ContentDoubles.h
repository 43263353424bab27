// Test doubles for page content: draw parameters, colour spaces, resource
// lists and the resolver that hands them out, a layer, and an annotation
// list owner. They keep the contracts of ContentLookup.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/XmlLayer.h"
#include "ofd/page/CColor.h"
#include "ofd/page/ContentLookup.h"
#include "support/Locale.h"

namespace XK::test {

struct FakeDrawParam : IDrawParamValues {
    uint32_t mask = 0;
    uint32_t relative = 0;
    float lineWidth = 0.353f;
    int join = 0;
    int cap = 0;
    float miterLimit = 10.0f;
    float dashOffset = 0.0f;
    std::vector<float> dashPattern;
    std::unique_ptr<CColor> fill;
    std::unique_ptr<CColor> stroke;

    bool HasAttribute(uint32_t bits) const override { return (mask & bits) != 0; }
    uint32_t GetRelative() const override { return relative; }
    float GetLineWidth() const override { return lineWidth; }
    int GetJoin() const override { return join; }
    int GetCap() const override { return cap; }
    float GetMiterLimit() const override { return miterLimit; }
    float GetDashOffset() const override { return dashOffset; }
    std::vector<float> GetDashPattern() const override { return dashPattern; }
    CColor* GetFillColor() const override { return fill.get(); }
    CColor* GetStrokeColor() const override { return stroke.get(); }

    FakeDrawParam& Relative(uint32_t id) { relative = id; mask |= kDrawParamRelative; return *this; }
    FakeDrawParam& LineWidth(float w) { lineWidth = w; mask |= kDrawParamLineWidth; return *this; }
    FakeDrawParam& Join(int j) { join = j; mask |= kDrawParamJoin; return *this; }
};

struct FakeColorSpace : IColorSpaceValues {
    int type = 2;
    int bits = 8;
    std::vector<std::wstring> palette;
    int GetType() const override { return type; }
    int GetBitsPerComponent() const override { return bits; }
    const std::vector<std::wstring>& GetPalette() const override { return palette; }
};

struct FakeResources : IResourceLookup {
    std::map<uint32_t, FakeDrawParam> drawParams;
    std::map<uint32_t, FakeColorSpace> colorSpaces;
    const IDrawParamValues* FindDrawParam(uint32_t id) override {
        auto it = drawParams.find(id);
        return it == drawParams.end() ? nullptr : &it->second;
    }
    const IColorSpaceValues* FindColorSpace(uint32_t id) override {
        auto it = colorSpaces.find(id);
        return it == colorSpaces.end() ? nullptr : &it->second;
    }
};

// Installs itself for its lifetime.
struct FakeResolver : IContentResolver {
    std::map<const CPage*, FakeResources*> pages;
    std::map<std::string, FakeResources*> documents;
    IContentResolver* previous;
    FakeResolver() : previous(SetContentResolver(this)) {}
    ~FakeResolver() { SetContentResolver(previous); }
    IResourceLookup* GetPageResources(CPage* page) override {
        auto it = pages.find(page);
        return it == pages.end() ? nullptr : it->second;
    }
    IResourceLookup* GetDocumentResources(const std::string& key) override {
        auto it = documents.find(key);
        return it == documents.end() ? nullptr : it->second;
    }
};

struct FakeLayer : ILayerLink {
    uint32_t drawParam = 0;
    int modifiedCount = 0;
    uint32_t GetDrawParamID() const override { return drawParam; }
    void SetLayerModified(bool flag) override { modifiedCount += flag ? 1 : 0; }
};

struct FakeAnnotationList : IContentOwner {
    CPage* page = nullptr;
    std::string key;
    int modifiedCount = 0;
    CPage* GetOwnerPage() const override { return page; }
    std::string GetOwnerDocumentKey() const override { return key; }
    void SetModified(bool) override { ++modifiedCount; }
};

// A parsed element of XML text, alive as long as the holder.
struct ParsedXml {
    XmlDocumentPtr document;
    XmlNodePtr root = nullptr;
    explicit ParsedXml(const std::string& text) : document(XmlParseMemory(text.data(), text.size())) {
        root = XmlGetRootElement(document.get());
    }
};

inline const char* kContentOfdNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// Written element text (prefix "ofd" without its declaration) parsed
// inside a wrapper that declares the prefix; root is the written element.
struct WrittenXml {
    ParsedXml parsed;
    XmlNodePtr root;
    explicit WrittenXml(const std::string& xml)
        : parsed(std::string("<w ") + kContentOfdNs + ">" + xml + "</w>"),
          root(XmlGetChildAt(parsed.root, 0)) {}
};

// An attribute of the root of written XML text; "<absent>" when missing.
inline std::wstring WrittenAttribute(const std::string& xml, const std::string& name) {
    WrittenXml written(xml);
    std::wstring value;
    if (!XmlGetAttribute(written.root, name, value)) return L"<absent>";
    return value;
}

// Runs the body in the process locale and again with a decimal-comma
// LC_NUMERIC (when the system has one).
inline void InEachLocale(const std::function<void()>& body) {
    body();
    CScopedLocale restore;
    if (!UseDecimalCommaLocale(LC_ALL)) return;
    SCOPED_TRACE("decimal-comma locale");
    body();
}

}  // namespace XK::test
