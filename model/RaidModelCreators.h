// Wires the element creators and the data-source creators into their factories, once.
#pragma once

#include "model/RmDataFactory.h"

// Creators of data sources added before the first model is made (the firmware source
// registers itself here); registerRaidModelCreators hands them to the factory.
void addRmDataCreator(RmDataFactory::Creator creator);
void registerRaidModelCreators();
