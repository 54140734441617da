// Which drive classes may share a virtual drive.
#include "model/DriveMixMatrix.h"

// Fills a table of drive-class pairs from three flags; only the first call counts, and later ones
// still return 0.
int32_t DriveMixMatrix::set(uint8_t hddSsd, uint8_t ssdInterface, uint8_t hddInterface) {
    if (ready) return 0;
    hddSsdMix = hddSsd;
    ssdInterfaceMix = ssdInterface;
    hddInterfaceMix = hddInterface;
    for (uint8_t a = 0; a < 4; ++a) {
        for (uint8_t b = 0; b < 4; ++b) {
            // Classes 0 and 2 differ in bit 1 and take hddSsdMix; 2 and 3 share it and take
            // ssdInterfaceMix.
            if (a == b)
                cells[a][b] = 1;
            else if ((a & 2) != (b & 2))
                cells[a][b] = hddSsdMix;
            else
                cells[a][b] = (a & 2) ? ssdInterfaceMix : hddInterfaceMix;
        }
    }
    ready = 1;
    return 0;
}
