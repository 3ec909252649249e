// Lapizor's program entry.
#include <cstdio>

int main(int argc, char** argv)
{
    std::printf("Lapizor 1.1.0\n");
    return 0;
}
