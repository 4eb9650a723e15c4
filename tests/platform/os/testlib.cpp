// Stands in for a vendor library loaded by name.
extern "C" int mv_soma(int a, int b) { return a + b; }
// The vendor libraries' ordinals are exported names.
extern "C" int ordinal_3(int a) { return a * 3; }
