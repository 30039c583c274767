#include <cstdio>

int main() {
    std::puts("Nolvira: the platform layers are built; the screens are not part of this build yet.");
    return 0;
}
