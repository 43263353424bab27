// The generated samples of the build: samples/<name>/ zipped into
// <build>/samples/<name>.ofd, samples/*.pdf copied there and signed.ofd
// written by tests/support/MakeSignedSample.cpp, when the tests are built. Tool and window tests open these, so that they run where
// the corpus is not.
//
//     text.ofd   one A4 page with one line of text near its top left corner
//     pages.ofd  four A4 pages of six lines of text each (Latin, then Chinese)
//     annots.ofd one A4 page of text with two annotations (a red Rectangle
//                frame with a remark, a yellow Highlight over the text)
//     attach.ofd one A4 page of text with two attachments: "readme" (txt)
//                and "original" (xml, not visible)
//     hello.ofd  two pages of shapes and text (also KR_SAMPLE_HELLO)
//     signed.ofd one A4 page with one seal signature (its stamp at 10 10 40
//                40, a red ring), signed with the test keystores of
//                tests/fixtures/seal/
//     text.pdf   two A4 pages of text lines in Helvetica, a text object a word
#pragma once

#include <string>

namespace krtest {

// The path of the built sample of that file name ("text.ofd").
std::string SampleFile(const char* fileName);

}  // namespace krtest
