// A state part shared by reference between page objects and copied the
// moment one of them changes it: objects made under one graphics state hold
// one part, and a change through one object never shows in another.
// Reference counts are not guarded: one thread uses a page's objects.
#pragma once

#include <memory>

namespace XK {

template <typename T>
class CPDF_SharedCopyOnWrite {
public:
    bool HasRef() const { return m_data != nullptr; }
    const T* GetObject() const { return m_data.get(); }
    // The part for changing: made when there is none, copied first when
    // another holder shares it.
    T* GetPrivateCopy() {
        if (!m_data) m_data = std::make_shared<T>();
        else if (m_data.use_count() > 1) m_data = std::make_shared<T>(*m_data);
        return m_data.get();
    }
    void SetNull() { m_data.reset(); }
    // Whether both hold the very same part (or both none).
    bool IsSameAs(const CPDF_SharedCopyOnWrite& other) const { return m_data == other.m_data; }
    long RefCount() const { return m_data.use_count(); }

private:
    std::shared_ptr<T> m_data;
};

}  // namespace XK
