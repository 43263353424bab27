#include "seal/protect/EnvelopeCheck.h"

#include "ofd/package/CEnvParser.h"

EnvelopeCheck CheckEnvelopeAnswer(XK::IFileStream* stream, const QString& path, int kind,
                                  const std::function<bool(XK::CEnvParser&)>& check) {
    std::unique_ptr<XK::CEnvParser> parser(XK::CreateEnvParser());
    if (!parser) return EnvelopeCheck::kNotThisEnvelope;
    // The file may have been moved, removed or replaced since the caller
    // opened it: then no answer could pass.
    const int opened = path.isEmpty() ? parser->Open(stream) : parser->OpenFile(path.toStdWString());
    if (opened != kind) return EnvelopeCheck::kNotThisEnvelope;
    return check(*parser) ? EnvelopeCheck::kPassed : EnvelopeCheck::kRefused;
}

QString EnvelopeOpenFailedText() { return QStringLiteral("文档打开失败！文档可能不存在或已损坏。"); }
