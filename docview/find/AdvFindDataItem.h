// The results of the advanced find: one record per searched document that
// has matches (the current-document search also hands over an empty one),
// each match with its page, context text and rectangles. The worker makes
// them and hands them to the dialog by a queued signal as shared pointers;
// the result tree keeps them until it is cleared. Nothing here changes
// once handed over, so the threads share them without a lock.
#pragma once

#include <memory>
#include <vector>

#include <QMetaType>
#include <QString>

#include "ofd/pdfext/CFX_RectF.h"

struct AdvFindDataItem;

struct AdvFindMatchItem {
    AdvFindDataItem* owner = nullptr;  // the record holding the match
    int pageIndex = 0;
    QString context;
    // OFD: one rectangle per character, millimetres, y downwards; PDF: the
    // characters' boxes in user space (points, y upwards).
    std::vector<XK::CFX_RectF> rects;
    QString path;
};

struct AdvFindDataItem {
    QString path;
    int pageCount = 0;
    int matchCount = 0;
    std::vector<std::unique_ptr<AdvFindMatchItem>> matches;
};

using AdvFindRecord = std::shared_ptr<AdvFindDataItem>;
Q_DECLARE_METATYPE(AdvFindRecord)
