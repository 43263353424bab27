// KelvaneReaderPer: the OFD reader. See app/ReaderMain.h.
#include "app/ReaderMain.h"

int main(int argc, char** argv) { return ReaderMain(argc, argv); }
