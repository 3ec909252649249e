// Lapizor's program entry.
#include "app/Application.h"

int main(int argc, char** argv) { return runApplication(argc, argv); }
