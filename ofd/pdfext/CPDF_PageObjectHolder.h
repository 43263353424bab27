// What holds a list of page objects: a page or a form XObject. The holder
// owns its objects; its dictionary is the page dictionary or the form
// stream's dictionary, whose "Resources" the content writer fills.
#pragma once

#include <memory>
#include <vector>

#include "ofd/pdfext/CPDF_Dictionary.h"
#include "ofd/pdfext/CPDF_PageObject.h"

namespace XK {

class CPDF_Document;

class CPDF_PageObjectHolder {
public:
    virtual ~CPDF_PageObjectHolder() = default;

    CPDF_Document* GetDocument() const { return m_document; }
    virtual CPDF_Dictionary GetDict() const = 0;

    size_t GetPageObjectCount() const { return m_objects.size(); }
    CPDF_PageObject* GetPageObjectByIndex(size_t index) const {
        return index < m_objects.size() ? m_objects[index].get() : nullptr;
    }
    // Adds at the end of the painting order; the object, borrowed.
    template <typename T>
    T* AppendPageObject(std::unique_ptr<T> object) {
        T* raw = object.get();
        if (raw) m_objects.push_back(std::move(object));
        return raw;
    }
    void ClearPageObjects() { m_objects.clear(); }

protected:
    explicit CPDF_PageObjectHolder(CPDF_Document* document) : m_document(document) {}

private:
    CPDF_Document* m_document;
    std::vector<std::unique_ptr<CPDF_PageObject>> m_objects;
};

}  // namespace XK
