#include <cstdio>

int main() {
    std::fputs("zandor-run: not built yet\n", stderr);
    return 1;
}
