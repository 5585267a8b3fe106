// A shared library the platform tests load by name.
extern "C" int tavoro_sample_twice(int value) { return 2 * value; }
