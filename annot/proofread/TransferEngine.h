// The rules of the transfer tool's two steps, without widget, view or
// document: idle, a release whose selection gives text makes the To mark
// and the tool waits in that mark's document; waiting, a release in the
// same document on a character asks for the destination (Yes links the
// pair and the tool is idle again; Cancel keeps waiting), while a release
// on no character or in another document does nothing. The waiting ends
// when the tool is left, the document goes or is deactivated, or the To
// mark goes. Documents and marks are keys, compared and never dereferenced.
//
// Not thread-safe; the tool's thread only.
#pragma once

#include "ofd/pdfext/CFX_RectF.h"

class TransferEngine {
public:
    enum class Action { kNothing, kMakeToMark, kAskForDestination };

    // What a release means: in document, with the selection's text (idle
    // only) and the insertion box at the release point (waiting only).
    Action Release(const void* document, bool selectedText, const XK::CFX_RectF& insertBox) const;

    // The To mark was made in document: the tool waits there.
    void Wait(const void* document, const void* toMark);
    // The pair is linked, or the waiting ends for another reason.
    void Forget();
    // The document goes or is deactivated; the To mark goes.
    void ForgetDocument(const void* document);
    void ForgetMark(const void* toMark);

    bool IsWaiting() const { return m_toMark != nullptr; }
    const void* Document() const { return m_document; }
    const void* ToMark() const { return m_toMark; }

private:
    const void* m_document = nullptr;
    const void* m_toMark = nullptr;
};
