#include <cstdio>

int main()
{
    std::fputs("norvessa-aquagram: not built yet\n", stderr);
    return 1;
}
