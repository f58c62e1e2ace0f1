#include "navcomputer/app/app.h"

int main(int argc, char** argv) { return nc::Main(argc, argv); }
