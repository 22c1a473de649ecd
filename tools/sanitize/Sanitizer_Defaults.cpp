// Settings of the address sanitizer built into every program and test of a sanitizer build.
//
// The leak checker of GCC 12's runtime can crash at exit ("Tracer caught signal 11") while it
// scans the thread-local blocks of libraries loaded at run time, such as the OpenGL driver's:
// whether it does depends on the memory layout, so any test could fail after an unrelated
// change. Those blocks are not tracked; the stacks, static thread-local storage, globals and
// the heap are still scanned, so leaks of our own code are still found.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
