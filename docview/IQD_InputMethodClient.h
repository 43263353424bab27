// What a tool with an in-place text editor answers to the input method.
// While the OFD provider's text-editing flag is set, the display view hands
// its inputMethodEvent and inputMethodQuery to the current tool when the
// tool implements this interface: the preedit string shows at the caret and
// the commit string is inserted, and the candidate window is placed from
// the caret rectangle the tool answers. Tools without it keep receiving one
// OnChar per committed code point. GUI thread only.
#pragma once

#include <Qt>
#include <QVariant>

class QInputMethodEvent;

class IQD_InputMethodClient {
public:
    virtual ~IQD_InputMethodClient() = default;
    // True when the event was taken (an editor is open).
    virtual bool OnInputMethod(const QInputMethodEvent& event) = 0;
    // The answer to the display view's inputMethodQuery; an invalid QVariant
    // when there is no open editor (the view then answers as it would).
    // Qt::ImCursorRectangle is the caret in display-view pixels.
    virtual QVariant InputMethodQuery(Qt::InputMethodQuery query) = 0;
};
