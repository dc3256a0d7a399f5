// nook: the desktop executable. Everything it does is in the start-up sequence.
#include "app/startup.hpp"

int main() { return nook::shell::runGameShell(); }
