// Renumbering of object IDs when content is copied into another document.
//
// A save context that carries an ID map hands every ID it meets in copied
// content to the map, which gives the ID to use in the target document
// (allocating one on first use of an old ID). Each Map call returns the new
// ID, or -1 when none can be given.
//
// A map is used by the thread that runs the copy.
#pragma once

#include <cstdint>

namespace XK {

class CIDMap {
public:
    virtual ~CIDMap() = default;

    // Resource IDs: fonts, colour spaces, multimedia, patterns and shadings,
    // composite units.
    virtual int64_t MapResourceID(uint32_t id) = 0;
    virtual int64_t MapDrawParamID(uint32_t id) = 0;
    // An ID already mapped as a resource keeps that mapping.
    virtual int64_t MapCompositeUnitID(uint32_t id) = 0;
    // The TemplateID of a page's template references.
    virtual int64_t MapTemplatePageID(uint32_t id) = 0;
    // Attachment IDs, also those named by go-to-attachment actions.
    virtual int64_t MapAttachmentID(uint32_t id) = 0;
    // The IDs of a signature's stamp annotations.
    virtual int64_t MapStampID(uint32_t id) = 0;
    // A fresh object ID in the target document.
    virtual int64_t NewObjectID() = 0;
};

}  // namespace XK
