// The page-object PDF writer (conversion type 4) as the conversion entry
// drives it: SetOutput, Build, Finish, each answering 0 for success and -1
// for failure, then deleted. Made by CreatePDFMaker (ConvertEntry.h) over an
// open document that outlives it.
#pragma once

namespace XK {

class IFileStream;

class IPDFMaker {
public:
    virtual ~IPDFMaker() = default;
    // The stream that receives the PDF; the writer keeps a reference of its
    // own until Finish or its destruction.
    virtual int SetOutput(IFileStream* stream) = 0;
    // Converts the pages of the range.
    virtual int Build() = 0;
    // Writes the PDF to the output; -1 when any write failed.
    virtual int Finish() = 0;
};

}  // namespace XK
