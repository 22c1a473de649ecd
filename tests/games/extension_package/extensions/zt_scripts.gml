#define double
return argument0 * 2;
#define join
var i, s;
s = "";
for (i = 0; i < argument_count; i += 1) s += string(argument[i]);
return s;