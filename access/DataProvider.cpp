// A carrier of firmware commands to controllers.
#include "access/DataProvider.h"

DataProvider::~DataProvider() {}
