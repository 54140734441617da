// Stand-ins for the front end's run settings in the dispatch unit tests.
#pragma once

extern int g_testOutputFormat;
extern bool g_testOrdinaryEdition;
