// The output format and writer choice that the front end and the command layer provide
// in the program; tests set the format directly.
#pragma once

extern int g_testOutputFormat;
