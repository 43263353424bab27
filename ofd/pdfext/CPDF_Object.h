// Handles on the objects of a PDF document that MuPDF holds: booleans,
// numbers, strings, names, arrays, dictionaries, streams, references and
// null. A handle keeps its object alive (MuPDF's own reference count) and may
// be copied; copies name the same object, so a change made through one is
// seen through all. The default handle names no object.
//
// MuPDF serialises every object: the project writes no object, cross-
// reference or trailer text, names are escaped and stream lengths computed
// by MuPDF. Handles of one document are used by one thread at a time, the
// thread that uses the document; a handle may be dropped on any thread that
// has started the library. Nothing here throws; MuPDF's errors become empty
// handles, zero values or false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace XK {

class CPDF_Array;
class CPDF_Dictionary;
class CPDF_Stream;
struct CPDF_ObjectAccess;

class CPDF_Object {
public:
    enum Type : int {
        kNone = 0,  // the handle names no object
        kNull,
        kBoolean,
        kNumber,
        kString,
        kName,
        kArray,
        kDictionary,
        kStream,
        kReference,
    };

    CPDF_Object() = default;
    CPDF_Object(const CPDF_Object& other);
    CPDF_Object(CPDF_Object&& other) noexcept;
    CPDF_Object& operator=(const CPDF_Object& other);
    CPDF_Object& operator=(CPDF_Object&& other) noexcept;
    ~CPDF_Object();

    // Objects that belong to no document until stored in one.
    static CPDF_Object NewNull();
    static CPDF_Object NewBoolean(bool value);
    static CPDF_Object NewInteger(int64_t value);
    static CPDF_Object NewNumber(float value);
    // The name without its "/", any bytes (MuPDF escapes what needs it).
    static CPDF_Object NewName(std::string_view name);
    // A string of bytes. A PDF string has one value whichever way it is
    // spelt; the writer picks the literal or the hexadecimal form by its
    // bytes, so both factories make the same kind of object.
    static CPDF_Object NewString(std::string_view bytes);
    static CPDF_Object NewHexString(std::string_view bytes);

    explicit operator bool() const { return m_obj != nullptr; }
    // kReference for a reference; GetDirect() gives what it points to.
    Type GetType() const;
    bool IsReference() const { return GetType() == kReference; }
    // The object itself, or the object a reference names (a handle naming
    // no object when the reference is dangling).
    CPDF_Object GetDirect() const;
    // The number of the indirect object: a reference's target, or this
    // object when it is itself one of the document's indirect objects; 0 for
    // a direct object.
    uint32_t GetObjNum() const;
    // Whether both name the same object once references are followed.
    bool IsSameObject(const CPDF_Object& other) const;

    // Values (references followed); 0, false or empty for another kind.
    bool GetBoolean() const;
    int GetInteger() const;
    float GetNumber() const;
    std::string GetName() const;
    std::string GetString() const;  // the bytes

    // The same object seen as its kind (references followed); an empty
    // handle when it is of another kind. A stream is also a dictionary: its
    // own (AsDictionary gives the stream's dictionary).
    CPDF_Dictionary AsDictionary() const;
    CPDF_Array AsArray() const;
    CPDF_Stream AsStream() const;

protected:
    friend struct CPDF_ObjectAccess;
    // The pdf_obj; the public headers show no MuPDF type.
    void* m_obj = nullptr;
};

}  // namespace XK
