/*
 * Hands the command line to UpdaterMain and returns its code.
 */
#include "updater/UpdaterMain.h"

int main(int argc, char** argv) { return UpdaterMain(argc, argv); }
