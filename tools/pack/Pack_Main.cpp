#include <cstdio>

int main() {
    std::fputs("zandor-pack: not built yet\n", stderr);
    return 1;
}
