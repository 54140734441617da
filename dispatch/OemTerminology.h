// The run's OEM wording flag: set once a RAID-family controller reports OEM id 3.
#pragma once

bool isOemTerminology();
void setOemTerminology();
