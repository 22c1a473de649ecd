/* A small library called by the tests through external_define and as the
   functions of an extension package. Notes go to the file named by ZT_EXT_LOG,
   or to output.txt in the working folder. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void note(const char* text) {
    const char* path = getenv("ZT_EXT_LOG");
    FILE* f = fopen(path && *path ? path : "output.txt", "a");
    if (!f) return;
    fputs(text, f);
    fputc('\n', f);
    fclose(f);
}

double zt_add(double a, double b) { return a + b; }

/* Weighted sums: an argument that arrives in the wrong place changes the result. */
double zt_weigh5(double a1, double a2, double a3, double a4, double a5) {
    return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5;
}
double zt_weigh8(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8) {
    return zt_weigh5(a1, a2, a3, a4, a5) + 6 * a6 + 7 * a7 + 8 * a8;
}
double zt_weigh16(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
                  double a9, double a10, double a11, double a12, double a13, double a14, double a15,
                  double a16) {
    return zt_weigh8(a1, a2, a3, a4, a5, a6, a7, a8) + 9 * a9 + 10 * a10 + 11 * a11 + 12 * a12 + 13 * a13 +
           14 * a14 + 15 * a15 + 16 * a16;
}

/* Reals and strings mixed: a * 1000 + length(s) * 100 + b * 10 + length(t). */
double zt_mix(double a, const char* s, double b, const char* t) {
    return a * 1000 + strlen(s) * 100 + b * 10 + strlen(t);
}

const char* zt_greet(const char* name) {
    static char text[256];
    snprintf(text, sizeof text, "hello %s", name);
    return text;
}

const char* zt_null(void) { return 0; }

double zt_note(const char* text) {
    note(text);
    return strlen(text);
}

double zt_init(void) {
    note("init");
    return 1;
}

double zt_final(void) {
    note("final");
    return 1;
}
