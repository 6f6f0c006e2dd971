// A program that does nothing, linked with a set of the game's libraries: the floor of a start
// that loads them (bench/boot_bench.cpp).
int main() { return 0; }
