// Stands in for a vendor library loaded by name.
extern "C" int mv_soma(int a, int b) { return a + b; }
