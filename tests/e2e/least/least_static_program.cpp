// The least program: the C library's start and an exit with status 0, linked statically like argcon
// and argbox. The memory test takes the least address space in which this still starts as the
// floor below which no program could run.
int main() { return 0; }
