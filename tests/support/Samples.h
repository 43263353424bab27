// The generated samples of the build: samples/<name>/ zipped into
// <build>/samples/<name>.ofd, and samples/*.pdf copied there, when the
// tests are built. Tool and window tests open these, so that they run where
// the corpus is not.
//
//     text.ofd   one A4 page with one line of text near its top left corner
//     pages.ofd  four A4 pages of six lines of text each (Latin, then Chinese)
//     annots.ofd one A4 page of text with two annotations (a red Rectangle
//                frame with a remark, a yellow Highlight over the text)
//     hello.ofd  two pages of shapes and text (also KR_SAMPLE_HELLO)
//     text.pdf   two A4 pages of text lines in Helvetica, a text object a word
#pragma once

#include <string>

namespace krtest {

// The path of the built sample of that file name ("text.ofd").
std::string SampleFile(const char* fileName);

}  // namespace krtest
