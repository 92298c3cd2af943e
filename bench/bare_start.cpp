// A program that only starts and ends, linked statically: the cheapest program start, the
// unit the benchmarks count a start's cost in.
int main() { return 0; }
