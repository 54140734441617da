// Wires the element creators and the data-source creators into their factories, once.
#pragma once

class Controller;
class RmData;

// A plain data-source creator.
typedef RmData* (*SourceFunction)(Controller*);

// Creators of data sources added before the first model is made (the firmware source
// registers itself here); registerRaidModelCreators hands them to the factory.
void addRmDataCreator(SourceFunction creator);
void registerRaidModelCreators();
