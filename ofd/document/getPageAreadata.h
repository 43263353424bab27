// The callback of a page-area scan (CPageAreaScans): the application's object
// that receives the Area of every page from the scan's worker thread.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "ofd/page/CPageArea.h"

namespace XK {

// Result of OnPageArea that ends the scan; any other value goes on.
constexpr int kPageAreaScanStop = 2;

class getPageAreadata {
public:
    explicit getPageAreadata(std::string tag = {}) : m_tag(std::move(tag)) {}
    // Virtual: the scan owns the object and destroys it through this base.
    virtual ~getPageAreadata() = default;
    getPageAreadata(const getPageAreadata&) = delete;
    getPageAreadata& operator=(const getPageAreadata&) = delete;

    // Runs on the scan's worker thread, never on the thread that started it:
    // the implementation marshals to its own thread and must not wait for the
    // thread that closes the document or stops the library (that thread joins
    // the scan). tag is this object's tag; area is the page's Area completed
    // from the document PageArea (the callee owns it); x, y, width, height
    // the visible rectangle PhysicalBox ∩ CropBox in millimetres.
    virtual int OnPageArea(const std::string& tag, int pageIndex, std::unique_ptr<CPageArea> area,
                           float x, float y, float width, float height) = 0;

    const std::string& GetTag() const { return m_tag; }

private:
    std::string m_tag;
};

}  // namespace XK
