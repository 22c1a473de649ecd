// Graphics_Color: script colours (0x00BBGGRR) and device colours (0xAARRGGBB).
//
// Script arguments arrive as reals; "integer" arguments round to nearest with
// ties to even, as everywhere in the script library.
#pragma once

#include <cstdint>

// The device colour of script colour c with alpha 0..1 (clamped; ties to even).
uint32_t GR_Color_ARGB(int32_t c, double alpha);
// The script colour of a device colour (alpha dropped).
int32_t GR_Color_From_ARGB(uint32_t argb);

double make_color_rgb(double r, double g, double b);  // also make_color
double make_color_hsv(double h, double s, double v);
double color_get_red(double c);
double color_get_green(double c);
double color_get_blue(double c);
double color_get_hue(double c);
double color_get_saturation(double c);
double color_get_value(double c);
double merge_color(double c1, double c2, double amount);
