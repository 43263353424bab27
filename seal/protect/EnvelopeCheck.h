// The envelope dialogs' check on a parser of their own: the document opened
// by path when one is given, else from the stream.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "ofd/package/IFileStream.h"

namespace XK {
class CEnvParser;
}

enum class EnvelopeCheck { kPassed, kRefused, kNotThisEnvelope };

// Opens the document on a new private parser; kNotThisEnvelope unless it
// opens as an envelope of the kind (kEnvelopeOpenPassword or
// kEnvelopeOpenCertificate), else check's answer on that parser.
EnvelopeCheck CheckEnvelopeAnswer(XK::IFileStream* stream, const QString& path, int kind,
                                  const std::function<bool(XK::CEnvParser&)>& check);

// The message of a document that no longer opens.
QString EnvelopeOpenFailedText();
